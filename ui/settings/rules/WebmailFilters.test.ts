import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { i18n } from '@/shell/i18n'
import { useToasts } from '@/shell/useToasts'
import WebmailFilters, { type FiltersApi } from './WebmailFilters.vue'

let mounted: VueWrapper | null = null

afterEach(() => {
  mounted?.unmount()
  mounted = null
  useToasts().clear()
})

describe('the Filters page', () => {
  it('sends the form as entered, also a hidden second field, then empties it and reloads', async () => {
    const getFilters = vi
      .fn()
      .mockResolvedValueOnce({ filters: [] })
      .mockResolvedValueOnce({ filters: [{ _id: 'f1', field: 'to', operator: 'ends_with', value: '@x.org', action: 'star', actionValue: 'Receipts' }] })
    const createFilter = vi.fn(async () => ({ filter: { _id: 'f1' } }))
    mounted = mount(WebmailFilters, { props: { mailboxId: 'mb', api: { getFilters, createFilter, deleteFilter: vi.fn() } as unknown as FiltersApi }, global: { plugins: [i18n] } })
    await flushPromises()
    expect(mounted.find('.save-filter').attributes('disabled')).toBeDefined()
    await mounted.find('[data-field="field"]').setValue('to')
    await mounted.find('[data-field="operator"]').setValue('ends_with')
    await mounted.find('[data-field="value"]').setValue('@x.org')
    await mounted.find('[data-field="actionValue"]').setValue('Receipts')
    await mounted.find('[data-field="action"]').setValue('star')
    expect(mounted.find('[data-field="actionValue"]').exists()).toBe(false)
    await mounted.find('form').trigger('submit')
    await flushPromises()
    expect(createFilter).toHaveBeenCalledWith('mb', { field: 'to', operator: 'ends_with', value: '@x.org', action: 'star', actionValue: 'Receipts' })
    expect(useToasts().toasts.value.map((toast) => [toast.title, toast.message])).toEqual([['Filter created', 'to ends_with "@x.org"']])
    expect((mounted.find('[data-field="value"]').element as HTMLInputElement).value).toBe('')
    expect(mounted.find('.filter-row').text()).toContain('If to ends_with "@x.org"')
    expect(mounted.find('.filter-row').text()).toContain('→ star Receipts')
  })

  it('reports a failed delete and keeps the list', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const api = {
      getFilters: vi.fn(async () => ({ filters: [{ _id: 'f1', field: 'from', operator: 'contains', value: 'a', action: 'delete' }] })),
      createFilter: vi.fn(),
      deleteFilter: vi.fn(async () => Promise.reject(new Error('Service unavailable'))),
    }
    mounted = mount(WebmailFilters, { props: { mailboxId: 'mb', api: api as unknown as FiltersApi }, global: { plugins: [i18n] } })
    await flushPromises()
    await mounted.find('.delete-filter').trigger('click')
    await flushPromises()
    expect(useToasts().toasts.value.map((toast) => [toast.title, toast.message])).toEqual([['Delete filter failed', 'Service unavailable']])
    expect(mounted.findAll('.filter-row')).toHaveLength(1)
  })
})
