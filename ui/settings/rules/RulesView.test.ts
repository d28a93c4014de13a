import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import type { Filter } from '@/api/types'
import { i18n } from '@/shell/i18n'
import { useToasts } from '@/shell/useToasts'
import RulesView, { type RulesApi } from './RulesView.vue'

let mounted: VueWrapper | null = null

function fakeApi(overrides: Partial<Record<keyof RulesApi, unknown>> = {}) {
  return {
    getFilters: vi.fn(async () => ({ filters: [] as Filter[] })),
    deleteFilter: vi.fn(async () => ({ success: true })),
    createFilter: vi.fn(),
    getLabels: vi.fn(async () => ({ labels: [] })),
    getBlocklist: vi.fn(async () => ({ blockedEmails: [], blockedDomains: [] })),
    createBlock: vi.fn(async (_mailbox: string, request: { value: string }) => ({ block: { _id: `b-${request.value}`, value: request.value } })),
    deleteBlock: vi.fn(async () => ({ success: true })),
    ...overrides,
  } as unknown as RulesApi & Record<keyof RulesApi, ReturnType<typeof vi.fn>>
}

async function open(api: RulesApi) {
  mounted = mount(RulesView, { props: { mailboxId: 'mb', api }, global: { plugins: [i18n] } })
  await flushPromises()
  return mounted
}

const toastTitles = () => useToasts().toasts.value.map((toast) => [toast.title, toast.message])

afterEach(() => {
  mounted?.unmount()
  mounted = null
  useToasts().clear()
})

describe('the Rules page', () => {
  it('lists both rule shapes in words and the blocked addresses before the domains', async () => {
    const api = fakeApi({
      getFilters: vi.fn(async () => ({
        filters: [
          { _id: 'r1', conditions: [{ field: 'body', operator: 'not_contains', value: 'draft' }], actions: [{ type: 'star' }] },
          { _id: 'r2', field: 'subject', operator: 'starts_with', value: 'Re:', action: 'move', actionValue: 'Receipts' },
        ],
      })),
      getBlocklist: vi.fn(async () => ({
        blockedDomains: [{ _id: 'd1', domain: 'spam.org' }],
        blockedEmails: [{ _id: 'e1', value: 'a@x.org' }, { _id: 'e2', value: '' }],
      })),
    })
    const page = await open(api)
    expect(page.findAll('.rule-row').map((row) => [row.find('.rule-when').text(), row.find('.rule-then').text()])).toEqual([
      ['not "draft"', 'star it'],
      ['subject: Re:', 'skip the inbox → Receipts'],
    ])
    expect(page.findAll('.blocked-row').map((row) => row.find('span').text())).toEqual(['a@x.org', 'spam.org'])
  })

  it('leaves a list empty, without a message, when its load fails', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    const page = await open(fakeApi({ getFilters: vi.fn(async () => Promise.reject(new Error('down'))) }))
    expect(page.find('.rules-empty').text()).toBe('No rules yet. Quorvel applies rules as mail arrives.')
    expect(toastTitles()).toEqual([])
  })

  it('keeps a rule the service would not delete and says so; removes it once deleted', async () => {
    const deleteFilter = vi.fn().mockRejectedValueOnce(new Error('')).mockResolvedValueOnce({ success: true })
    const page = await open(fakeApi({ getFilters: vi.fn(async () => ({ filters: [{ _id: 'r1', action: 'star' }] })), deleteFilter }))
    await page.find('button[title="Delete rule"]').trigger('click')
    await flushPromises()
    expect(page.findAll('.rule-row')).toHaveLength(1)
    expect(toastTitles()).toEqual([['Delete rule', 'Could not delete the rule']])
    await page.find('button[title="Delete rule"]').trigger('click')
    await flushPromises()
    expect(page.findAll('.rule-row')).toHaveLength(0)
  })

  it.each<[string, string, { blockType: string; value: string } | null]>([
    ['an address', ' a@x.org ', { blockType: 'email', value: 'a@x.org' }],
    ['a domain after two at signs', '@@x.org', { blockType: 'domain', value: 'x.org' }],
    ['only at signs', '@@', null],
    ['blank text', '   ', null],
  ])('blocks %s', async (_name, typed, request) => {
    const api = fakeApi()
    const page = await open(api)
    await page.find('.block-input').setValue(typed)
    await page.find('form').trigger('submit')
    await flushPromises()
    if (request) {
      expect(api.createBlock).toHaveBeenCalledWith('mb', request)
      expect(page.findAll('.blocked-row').map((row) => row.find('span').text())).toEqual([request.value])
      expect((page.find('.block-input').element as HTMLInputElement).value).toBe('')
    } else {
      expect(api.createBlock).not.toHaveBeenCalled()
    }
  })

  it('reports a block the service names no entry for, and an unblock that fails keeps the entry', async () => {
    const api = fakeApi({
      createBlock: vi.fn(async () => ({})),
      getBlocklist: vi.fn(async () => ({ blockedEmails: [{ _id: 'e1', value: 'a@x.org' }] })),
      deleteBlock: vi.fn(async () => Promise.reject(new Error('Service unavailable'))),
    })
    const page = await open(api)
    await page.find('.block-input').setValue('b@x.org')
    await page.find('form').trigger('submit')
    await flushPromises()
    await page.find('.unblock').trigger('click')
    await flushPromises()
    expect(toastTitles()).toEqual([
      ['Block', 'No block id returned'],
      ['Unblock', 'Service unavailable'],
    ])
    expect(page.findAll('.blocked-row')).toHaveLength(1)
  })
})
