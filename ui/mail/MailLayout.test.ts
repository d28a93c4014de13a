import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope } from 'vue'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { useWebmailAccounts } from '@/session/useWebmailAccounts'
import { accountFor } from '@/session/testing/sessionFixtures'
import { i18n } from '@/shell/i18n'
import type { DesktopLayout } from '@/shell/useDesktopLayout'
import MailLayout from './MailLayout.vue'
import { THREAD_DRAG_TYPE } from './threadDrag'
import { ACCOUNT_ACTIONS, useAccountActions } from './useAccountActions'
import { createLabelStore, type LabelServiceClient } from './useLabelStore'
import { createMailLayoutState } from './useMailLayoutState'

const ANN = 'ann@example.test'
const BOB = 'bob@example.test'
const CAT = 'cat@example.test'

let wrapper: VueWrapper | null = null
let scope = effectScope()

function mountLayout(desktopLayout: DesktopLayout, narrow = false) {
  const toasts = { success: vi.fn(), error: vi.fn() }
  const folderApi = {
    createFolderOnServer: vi.fn(async (_mailbox: string, name: string) => ({ folder: { name, path: name } })),
    renameFolderOnServer: vi.fn(async () => ({ message: 'ok' })),
    deleteFolderOnServer: vi.fn(async () => ({ message: 'ok' })),
  }
  const labelApi = { getLabels: vi.fn(async () => ({ labels: [] })) } as unknown as LabelServiceClient
  const labels = createLabelStore('mbx-ann', labelApi)
  const dropped: Array<[string, string[]]> = []
  scope = effectScope()
  const layout = scope.run(() =>
    createMailLayoutState({
      mailboxId: () => 'mbx-ann',
      initialQuery: {},
      conversationView: () => true,
      api: { setStarred: vi.fn(), createBlock: vi.fn(), searchMessages: vi.fn(async () => ({ messages: [] })) },
      toasts,
      folderApi,
      confirm: async () => true,
      labelStore: () => labels,
      events: { dropMove: (slug, ids) => dropped.push([slug, ids]) },
    }),
  )!
  const navigation = { assign: vi.fn(), reload: vi.fn() }
  wrapper = mount(MailLayout, {
    props: { layout, desktopLayout, narrow },
    slots: { default: '<p class="content">list</p>' },
    global: {
      plugins: [i18n],
      provide: { [ACCOUNT_ACTIONS as symbol]: useAccountActions({ success: vi.fn() }, navigation) },
    },
    attachTo: document.body,
  })
  return { wrapper, layout, toasts, folderApi, dropped, navigation }
}

beforeEach(() => {
  vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new Error('offline'))))
  localStorage.clear()
  const store = useWebmailAccounts()
  store.signOutAll()
  for (const email of [CAT, BOB, ANN]) store.addAccount(accountFor(email))
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  scope.stop()
  vi.unstubAllGlobals()
})

describe('mail layout surfaces', () => {
  it('keeps the account tree in the desktop layout', () => {
    const { wrapper } = mountLayout('native')
    expect(wrapper.find('.accounts-tree').exists()).toBe(true)
    expect(wrapper.find('.mail-nav-rail').exists()).toBe(false)
    expect(wrapper.find('.mail-folder-sidebar').exists()).toBe(false)
  })

  it.each(['standard', 'classic', 'modern'] as const)('shows the rail and the folder sidebar in the %s layout', (name) => {
    const { wrapper } = mountLayout(name)
    expect(wrapper.find('.accounts-tree').exists()).toBe(false)
    expect(wrapper.find('.mail-nav-rail').exists()).toBe(true)
    expect(wrapper.find('.mail-folder-sidebar').exists()).toBe(true)
    expect(wrapper.find('.mail-bottom-nav').exists()).toBe(false)
  })

  it('stores the order of accounts dragged on the rail, and folds the sidebar from it', async () => {
    const { wrapper } = mountLayout('classic')
    expect(useWebmailAccounts().accounts.value.map((account) => account.email)).toEqual([CAT, BOB, ANN])
    const data = new Map<string, string>()
    const dataTransfer = { setData: (t: string, v: string) => data.set(t, v), getData: (t: string) => data.get(t) ?? '' }
    await wrapper.find(`.rail-account[data-email="${CAT}"]`).trigger('dragstart', { dataTransfer })
    await wrapper.find(`.rail-account[data-email="${ANN}"]`).trigger('dragover', { dataTransfer })
    await wrapper.find(`.rail-account[data-email="${ANN}"]`).trigger('drop', { dataTransfer })
    expect(useWebmailAccounts().accounts.value.map((account) => account.email)).toEqual([BOB, ANN, CAT])
    expect(JSON.parse(localStorage.getItem('webmail_accounts')!).map((account: { email: string }) => account.email)).toEqual([
      BOB, ANN, CAT,
    ])

    await wrapper.find('.rail-toggle-sidebar').trigger('click')
    expect(wrapper.find('.mail-folder-sidebar').exists()).toBe(false)
    expect(localStorage.getItem('quorvel.webmail.sidebarCollapsed')).toBe('1')
  })

  it('creates a folder from the sidebar and hands dropped conversations to the mail view', async () => {
    const { wrapper, layout, toasts, dropped } = mountLayout('classic')
    await wrapper.find('[data-section="folders"] .sidebar-section-create').trigger('click')
    const field = wrapper.find('.sidebar-name-field')
    await field.setValue('Receipts')
    await field.trigger('keydown', { key: 'Enter' })
    await flushPromises()
    expect(layout.customFolders.value).toEqual([{ name: 'Receipts', slug: 'receipts', count: 0, path: 'Receipts' }])
    expect(toasts.success).toHaveBeenCalledWith('Folder created', 'Receipts')

    const row = wrapper.find('.sidebar-folder[data-slug="receipts"]')
    const dataTransfer = { types: [THREAD_DRAG_TYPE], getData: () => '["m1"]', dropEffect: 'none' }
    await row.trigger('dragover', { dataTransfer })
    await row.trigger('drop', { dataTransfer })
    expect(dropped).toEqual([['receipts', ['m1']]])
  })

  it('on phones puts the folders in a drawer that the tab bar opens', async () => {
    const { wrapper, layout } = mountLayout('modern', true)
    expect(wrapper.find('.mail-nav-rail').exists()).toBe(false)
    expect(wrapper.find('.mail-folder-sidebar').exists()).toBe(false)
    await wrapper.find('[data-tab="mail"]').trigger('click')
    expect(layout.sidebarOpen.value).toBe(true)
    expect(wrapper.find('.mail-folder-sidebar').exists()).toBe(true)
    await wrapper.find('.sidebar-folder[data-slug="sent"] button').trigger('click')
    expect(layout.activeFolder.value).toBe('sent')
    expect(layout.sidebarOpen.value).toBe(false)

    await wrapper.find('[data-tab="contacts"]').trigger('click')
    expect(layout.activeTool.value).toBe('contacts')
    await wrapper.find('[data-tab="mail"]').trigger('click')
    expect(layout.activeTool.value).toBe('')
    expect(layout.activeFolder.value).toBe('inbox')
    expect(layout.sidebarOpen.value).toBe(false)
  })
})
