import { describe, expect, it, vi } from 'vitest'
import { ref } from 'vue'
import { flushPromises } from '@vue/test-utils'
import { createLabelStore, type LabelServiceClient } from '../useLabelStore'
import { createLabelManagement, sidebarLabels } from './labelManagement'

const WORK = { _id: 'l1', slug: 'work', displayName: 'Work', color: { bg: '#1a73e8', fg: '#ffffff' } }
const TRAVEL = { _id: 'l2', slug: 'travel', displayName: 'Travel', color: '#34a853', visibility: 'show-if-unread', unreadCount: 0 }

async function setup(options: { confirm?: boolean; activeLabel?: string | null; serviceDown?: boolean } = {}) {
  const api = {
    getLabels: vi.fn(async () => ({ labels: [WORK, TRAVEL] })),
    createLabel: vi.fn(async () => {
      if (options.serviceDown) throw new Error('offline')
      return { label: { _id: 'l3', slug: 'receipts', displayName: 'Receipts', color: '#f9ab00' } }
    }),
    updateLabel: vi.fn(async () => {
      if (options.serviceDown) throw new Error('offline')
      return {}
    }),
    deleteLabel: vi.fn(async () => {
      if (options.serviceDown) throw new Error('offline')
      return { message: 'Label deleted' }
    }),
    applyLabel: vi.fn(),
    removeLabel: vi.fn(),
  }
  const store = createLabelStore('mbx-1', api as unknown as LabelServiceClient, () => 42)
  await store.reload()
  const toasts = { success: vi.fn(), error: vi.fn() }
  const confirm = vi.fn(async () => options.confirm ?? true)
  const activeLabel = ref<string | null>(options.activeLabel ?? null)
  const clearSearch = vi.fn()
  const management = createLabelManagement({
    store: () => store,
    toasts,
    confirm,
    t: (key, values) => (values ? `${key} ${JSON.stringify(values)}` : key),
    activeLabel,
    clearSearch,
  })
  return { management, store, api, toasts, confirm, activeLabel, clearSearch }
}

describe('label management', () => {
  it('lists the visible labels with their colours', async () => {
    const { store } = await setup()
    expect(sidebarLabels(store.visibleLabels.value)).toEqual([{ name: 'Work', slug: 'work', color: '#1a73e8' }])
  })

  it('recolours a label at once and sends the colour in the service form, without a notice', async () => {
    const { management, store, api, toasts } = await setup()
    await management.recolorLabel('work', '#d81b60')
    expect(api.updateLabel).toHaveBeenCalledWith('mbx-1', 'l1', { color: { bg: '#d81b60', fg: '#0f172a' } })
    expect(store.bySlug.value.get('work')?.color).toBe('#d81b60')
    expect(toasts.success).not.toHaveBeenCalled()
  })

  it('keeps the label as the service holds it when a change fails, and says so with the reason', async () => {
    const { management, store, toasts } = await setup({ serviceDown: true })
    const before = { ...store.bySlug.value.get('work') }
    await management.recolorLabel('work', '#d81b60')
    await management.renameLabel('work', ' Jobs ')
    await management.createLabel('Receipts')
    await management.deleteLabel('work')
    expect(store.bySlug.value.get('work')).toEqual(before)
    expect(store.bySlug.value.has('receipts')).toBe(false)
    expect(toasts.success).not.toHaveBeenCalled()
    expect(toasts.error.mock.calls).toEqual([
      ['Failed to change label colour', 'offline'],
      ['Failed to rename label', 'offline'],
      ['Failed to create label', 'offline'],
      ['Failed to delete label', 'offline'],
    ])
  })

  it('announces a creation and a rename only once the service agreed', async () => {
    const { management, toasts } = await setup()
    await management.createLabel(' Receipts ')
    await management.renameLabel('work', 'Jobs')
    expect(toasts.success.mock.calls).toEqual([['Label created', 'Receipts'], ['Label renamed']])
    expect(toasts.error).not.toHaveBeenCalled()
  })

  it('deletes the active label after the confirmation and leaves its search', async () => {
    const { management, store, api, confirm, activeLabel, clearSearch, toasts } = await setup({ activeLabel: 'work' })
    await management.deleteLabel('work')
    expect(confirm).toHaveBeenCalledWith(
      expect.objectContaining({ title: 'confirm.deleteLabelTitle', message: 'confirm.deleteLabelBody {"name":"Work"}' }),
    )
    expect(api.deleteLabel).toHaveBeenCalledWith('mbx-1', 'l1')
    expect(store.bySlug.value.has('work')).toBe(false)
    expect(activeLabel.value).toBeNull()
    expect(clearSearch).toHaveBeenCalled()
    expect(toasts.success).toHaveBeenCalledWith('Label deleted', 'Work')
  })

  it('keeps the label when the deletion is declined, and another label active when one is deleted', async () => {
    const declined = await setup({ confirm: false, activeLabel: 'work' })
    await declined.management.deleteLabel('work')
    expect(declined.api.deleteLabel).not.toHaveBeenCalled()
    expect(declined.activeLabel.value).toBe('work')

    const other = await setup({ activeLabel: 'travel' })
    await other.management.deleteLabel('work')
    await flushPromises()
    expect(other.activeLabel.value).toBe('travel')
    expect(other.clearSearch).not.toHaveBeenCalled()
  })
})
