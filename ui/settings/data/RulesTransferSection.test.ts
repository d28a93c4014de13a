import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { ApiError } from '@/api/errors'
import * as downloads from '@/api/offerDownload'
import { i18n } from '@/shell/i18n'
import RulesTransferSection, { type RulesTransferApi } from './RulesTransferSection.vue'

let mounted: VueWrapper | null = null

async function open(api: Partial<Record<keyof RulesTransferApi, unknown>>) {
  mounted = mount(RulesTransferSection, { props: { mailboxId: 'mb', api: api as RulesTransferApi }, global: { plugins: [i18n] } })
  await flushPromises()
  return mounted
}

async function chooseFile(page: VueWrapper, content: string): Promise<void> {
  const input = page.find('input[type="file"]')
  Object.defineProperty(input.element, 'files', { value: [new File([content], 'rules.xml', { type: 'text/xml' })], configurable: true })
  await input.trigger('change')
  await flushPromises()
}

afterEach(() => {
  mounted?.unmount()
  mounted = null
  vi.useRealTimers()
})

describe('moving rules as XML', () => {
  it.each<[string, () => Promise<unknown>, string]>([
    ['an accepted file shows "Rules imported"', async () => ({ imported: 2, skipped: 0 }), 'Rules imported'],
    ['a refused file shows the service message', async () => Promise.reject(new ApiError('Line 3: unknown action "explode"', 400)), 'Import failed: Line 3: unknown action "explode"'],
  ])('%s for 3000 ms', async (_name, answer, shown) => {
    vi.useFakeTimers({ toFake: ['setTimeout'] })
    const importFilters = vi.fn(answer)
    const page = await open({ importFilters })
    await chooseFile(page, '<filters/>')
    expect(importFilters).toHaveBeenCalledWith('mb', '<filters/>')
    expect(page.find('.import-status').text()).toBe(shown)
    vi.advanceTimersByTime(2999)
    await flushPromises()
    expect(page.find('.import-status').exists()).toBe(true)
    vi.advanceTimersByTime(1)
    await flushPromises()
    expect(page.find('.import-status').exists()).toBe(false)
  })

  it('saves the export as mailFilters.xml, and says when it fails', async () => {
    const offer = vi.spyOn(downloads, 'offerDownload').mockImplementation(() => {})
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const blob = new Blob(['<filters/>'])
    const downloadFiltersExport = vi.fn().mockResolvedValueOnce(blob).mockRejectedValueOnce(new ApiError('Export failed: 500', 500))
    const page = await open({ downloadFiltersExport })
    await page.find('.export-rules').trigger('click')
    await flushPromises()
    expect(offer).toHaveBeenCalledWith(blob, 'mailFilters.xml')
    expect(page.find('.export-status').exists()).toBe(false)
    await page.find('.export-rules').trigger('click')
    await flushPromises()
    expect(page.find('.export-status').text()).toBe('Export failed')
  })
})
