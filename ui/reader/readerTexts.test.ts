import { afterEach, expect, test, vi } from 'vitest'
import { setLocale } from '@/shell/i18n'
import { readerTexts, type ReaderTextKey } from './readerTexts'
import { conversation, mountView } from './testing/readerFixtures'

vi.mock('@/api/mailApiService', () => ({ mailApi: {} }))
vi.mock('@/offline/useSyncEngine', () => ({ useSyncEngine: () => ({ downloadAttachment: vi.fn() }) }))

afterEach(() => {
  setLocale('en')
})

const placeholders = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort()

test('the German texts carry the same placeholders as the English ones', () => {
  for (const key of Object.keys(readerTexts.en) as ReaderTextKey[]) {
    expect(placeholders(readerTexts.de[key]), key).toEqual(placeholders(readerTexts.en[key]))
  }
})

test('the view follows the interface language at once', async () => {
  const wrapper = mountView({ threadMessages: conversation(2) })
  expect(wrapper.text()).toContain('Show details')
  setLocale('de')
  await wrapper.vm.$nextTick()
  expect(wrapper.text()).toContain('Details anzeigen')
  expect(wrapper.text()).not.toContain('Show details')
  wrapper.unmount()
})

test('the German texts address the reader informally', () => {
  const formal = Object.entries(readerTexts.de).filter(([, text]) => /\b(Ihr|Ihre|Ihrer|Ihren|Ihrem|Ihnen)\b/.test(text))
  expect(formal).toEqual([])
})
