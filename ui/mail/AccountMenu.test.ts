import { beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { useWebmailAccounts } from '@/session/useWebmailAccounts'
import { i18n } from '@/shell/i18n'
import AccountMenu from './AccountMenu.vue'
import { ACCOUNT_ACTIONS, useAccountActions } from './useAccountActions'

function signIn(count: number, unread = 0) {
  const store = useWebmailAccounts()
  store.signOutAll()
  for (let n = count; n >= 1; n--) {
    store.addAccount({
      email: `user${n}@example.test`,
      token: 'h.p.s',
      name: n === 1 ? 'Zoe' : '',
      domain: 'example.test',
      mailboxId: `mbx-${n}`,
      domainId: '',
      inboxUnread: unread,
    })
  }
}

function mountMenu(narrow: boolean) {
  const navigation = { assign: vi.fn(), reload: vi.fn() }
  const toasts = { success: vi.fn() }
  const wrapper = mount(AccountMenu, {
    props: { open: true, narrow },
    attachTo: document.body,
    global: { plugins: [i18n], provide: { [ACCOUNT_ACTIONS as symbol]: useAccountActions(toasts, navigation) } },
  })
  return { wrapper, navigation, toasts }
}

describe('account menu', () => {
  beforeEach(() => {
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new Error('offline'))))
    localStorage.clear()
    document.body.innerHTML = ''
  })

  it.each([
    [1, false, 0],
    [2, true, 60],
  ])('with %i accounts the wide menu offers "Sign out all accounts": %s', (count, offersAll, unread) => {
    signIn(count, unread)
    const { wrapper } = mountMenu(false)
    expect(wrapper.get('.account-button').text()).toMatch(/^Z/)
    expect(wrapper.find('[data-action="sign-out-all"]').exists()).toBe(offersAll)
    expect(wrapper.get('[data-action="sign-out"]').text()).toBe('Sign out user1@example.test')
    const badge = wrapper.find('.account-badge')
    expect(badge.exists() ? badge.text() : '').toBe(unread ? '99+' : '')
  })

  it.each([
    [1, true],
    [19, true],
    [20, false],
  ])('the phone sheet with %i accounts offers adding one: %s', (count, offersAdd) => {
    signIn(count)
    mountMenu(true)
    expect(document.querySelectorAll('.sheet-account')).toHaveLength(count)
    expect(document.querySelector('[data-action="add"]') !== null).toBe(offersAdd)
    expect(document.querySelector('[data-action="sign-out-all"]')?.textContent).toContain('Sign out of all accounts')
  })

  it('switches to another account from the sheet with the keyboard', async () => {
    signIn(2)
    const { navigation, toasts } = mountMenu(true)
    const row = document.querySelector<HTMLElement>('.sheet-account[data-email="user2@example.test"]')!
    row.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))
    expect(useWebmailAccounts().activeEmail.value).toBe('user2@example.test')
    expect(toasts.success).toHaveBeenCalledWith('Switched account', 'user2@example.test')
    expect(navigation.reload).toHaveBeenCalled()
  })
})
