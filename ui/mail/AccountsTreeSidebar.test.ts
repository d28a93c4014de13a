import { beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { useWebmailAccounts } from '@/session/useWebmailAccounts'
import { i18n } from '@/shell/i18n'
import AccountsTreeSidebar from './AccountsTreeSidebar.vue'
import { initialSystemFolders } from './folderUnread'
import { THREAD_DRAG_TYPE } from './threadDrag'
import { ACCOUNT_ACTIONS, useAccountActions } from './useAccountActions'

const ACTIVE = 'ann@example.test'
const OTHER = 'bob@example.test'

function account(email: string, inboxUnread: number) {
  return { email, token: 'h.p.s', name: '', domain: 'example.test', mailboxId: `mbx-${email}`, domainId: '', inboxUnread }
}

function mountTree(activeFolder = 'inbox') {
  const navigation = { assign: vi.fn(), reload: vi.fn() }
  const folders = initialSystemFolders().map((folder) => (folder.slug === 'inbox' ? { ...folder, unread: 3 } : folder))
  const wrapper = mount(AccountsTreeSidebar, {
    props: {
      folders,
      customFolders: [{ name: 'Bücher', slug: 'bcher', count: 2, path: 'Bücher' }],
      activeFolder,
      storageUsed: 950 * 1024 * 1024,
      storageTotal: 1024 * 1024 * 1024,
      storagePercent: 92.8,
    },
    global: {
      plugins: [i18n],
      provide: { [ACCOUNT_ACTIONS as symbol]: useAccountActions({ success: vi.fn() }, navigation) },
    },
  })
  return { wrapper, navigation }
}

function dropEvent(data: string) {
  const transfer = {
    types: [THREAD_DRAG_TYPE],
    getData: (type: string) => (type === THREAD_DRAG_TYPE ? data : ''),
    dropEffect: 'none',
  }
  return { dataTransfer: transfer }
}

describe('account tree', () => {
  beforeEach(() => {
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new Error('offline'))))
    localStorage.clear()
    const store = useWebmailAccounts()
    store.signOutAll()
    store.addAccount(account(OTHER, 7))
    store.addAccount(account(ACTIVE, 1))
    store.setAccountExpanded(OTHER, false)
    store.setAccountExpanded(ACTIVE, true)
  })

  it('lists the active account expanded with its folders and the other collapsed, and remembers expansion', async () => {
    const { wrapper } = mountTree()
    const rows = wrapper.findAll('.tree-account')
    expect(rows.map((row) => row.get('.tree-account-row').attributes('data-email'))).toEqual([OTHER, ACTIVE])
    expect(rows[1]!.findAll('.tree-folder').map((row) => row.attributes('data-slug'))).toEqual([
      'inbox', 'sent', 'drafts', 'spam', 'trash', 'archive', 'scheduled', 'bcher',
    ])
    expect(rows[1]!.get('.tree-account-unread').text()).toBe('3')
    expect(rows[0]!.findAll('.tree-folder')).toHaveLength(0)
    expect(rows[0]!.get('.tree-account-unread').text()).toBe('7')

    await rows[0]!.get('.tree-account-row').trigger('click')
    expect(JSON.parse(localStorage.getItem('quorvel.nativeTree.expanded')!)).toMatchObject({ [OTHER]: true })
    expect(wrapper.findAll('.tree-account')[0]!.findAll('.tree-folder').map((row) => row.attributes('data-slug'))).toEqual([
      'inbox', 'drafts', 'sent', 'spam', 'trash', 'archive',
    ])
    expect(wrapper.get('.tree-storage').text()).toContain('950 MB / 1.0 GB')
  })

  it('switches to another account on one of its folders', async () => {
    const { wrapper, navigation } = mountTree()
    await wrapper.findAll('.tree-account')[0]!.get('.tree-account-row').trigger('click')
    await wrapper.findAll('.tree-account')[0]!.get('[data-slug="sent"]').trigger('click')
    expect(useWebmailAccounts().activeEmail.value).toBe(OTHER)
    expect(navigation.assign).toHaveBeenCalledWith('/webmail?folder=sent')
    expect(wrapper.emitted('select-folder')).toBeUndefined()
  })

  it.each([
    ['a JSON list', 'bcher', '["m1","m2"]', [['bcher', ['m1', 'm2']]]],
    ['a comma-separated list', 'archive', 'm1, m2,', [['archive', ['m1', 'm2']]]],
    ['malformed data', 'archive', '{"ids":1}', undefined],
    ['the current folder', 'inbox', '["m1"]', undefined],
  ])('takes dropped conversations given as %s', async (_name, slug, data, emitted) => {
    const { wrapper } = mountTree()
    const row = wrapper.findAll('.tree-account')[1]!.get(`[data-slug="${slug}"]`)
    await row.trigger('dragover', dropEvent(data))
    await row.trigger('drop', dropEvent(data))
    expect(wrapper.emitted('drop-move')).toEqual(emitted)
  })
})
