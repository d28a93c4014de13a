import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, createRouter, type Router } from 'vue-router'
import { installFakeFetch, ok, type FakeReply, type SeenRequest } from '@/api/testing/fakeFetch'
import { accountFor, storeSession, storedAccounts, tokenFor } from './testing/sessionFixtures'

const ACTIVE = accountFor('me@quorvel.test')
const Blank = { template: '<div data-testid="mail-view" />' }

let loginReply: FakeReply
let remoteReply: FakeReply
let seen: SeenRequest[]

// The first import of the page and what it draws takes seconds on a busy machine. Paid once
// here, outside the time limit of any one case; the cases then re-run prepared modules.
beforeAll(async () => {
  await Promise.all([import('./WebmailLogin.vue'), import('@/shell/i18n'), import('@/shell/useToasts')])
}, 60_000)

beforeEach(() => {
  vi.resetModules()
  localStorage.clear()
  loginReply = ok({
    token: tokenFor('u-new'),
    mailbox: { _id: 'mbx-new', displayName: 'New Person', domainId: 'dom-9' },
  })
  remoteReply = ok({ _id: 'remote-1' })
  seen = installFakeFetch((request) => {
    if (request.path.endsWith('/api/mail/auth/login')) return loginReply
    if (request.path.includes('/remote-accounts')) return remoteReply
    if (request.path.endsWith('/api/mail/me/delegated-mailboxes')) return ok({ delegatedMailboxes: [] })
    return { status: 404, json: { success: false, message: 'Not found' } }
  }).seen
})

afterEach(() => {
  vi.unstubAllGlobals()
  document.body.innerHTML = ''
})

interface Page {
  wrapper: VueWrapper
  router: Router
  toasts: ReturnType<typeof import('@/shell/useToasts').useToasts>
}

async function openPage(address = '/webmail/login'): Promise<Page> {
  const [{ default: WebmailLogin }, { i18n }, { useToasts }] = await Promise.all([
    import('./WebmailLogin.vue'),
    import('@/shell/i18n'),
    import('@/shell/useToasts'),
  ])
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/webmail/login', component: WebmailLogin },
      { path: '/webmail', component: Blank },
    ],
  })
  await router.push(address)
  const wrapper = mount(
    { template: '<RouterView />' },
    { global: { plugins: [router, i18n] }, attachTo: document.body },
  )
  await flushPromises()
  return { wrapper, router, toasts: useToasts() }
}

const byTestId = (wrapper: VueWrapper, id: string) => wrapper.find(`[data-testid="${id}"]`)

function submitButton(wrapper: VueWrapper, id = 'login-submit') {
  return byTestId(wrapper, id).element as HTMLButtonElement
}

async function signIn(wrapper: VueWrapper, email: string, password: string): Promise<void> {
  await byTestId(wrapper, 'login-email').setValue(email)
  await byTestId(wrapper, 'login-password').setValue(password)
  await byTestId(wrapper, 'login-submit').trigger('submit')
  await flushPromises()
}

describe('the sign-in form', () => {
  it.each([
    ['', '', true],
    ['me@quorvel.test', '', true],
    ['', 'secret', true],
    ['me@quorvel.test', 'secret', false],
  ])('with address "%s" and password "%s" has Sign In disabled: %s', async (email, password, disabled) => {
    const { wrapper } = await openPage()
    await byTestId(wrapper, 'login-email').setValue(email)
    await byTestId(wrapper, 'login-password').setValue(password)
    expect(submitButton(wrapper).disabled).toBe(disabled)
  })

  it('is busy and disabled while the service has not answered', async () => {
    loginReply = { hang: true }
    const { wrapper } = await openPage()
    await signIn(wrapper, 'me@quorvel.test', 'secret')
    expect(submitButton(wrapper).disabled).toBe(true)
    expect(submitButton(wrapper).textContent?.trim()).toBe('Signing in...')
  })

  it('signs in with the address and password as typed, stores the account and opens the mail view', async () => {
    const { wrapper, router, toasts } = await openPage()
    await signIn(wrapper, 'New.Person@Quorvel.test', ' pass word ')

    expect(seen.find((request) => request.path.endsWith('/auth/login'))?.body).toEqual({
      email: 'New.Person@Quorvel.test',
      password: ' pass word ',
    })
    expect(storedAccounts()).toEqual([
      {
        email: 'New.Person@Quorvel.test',
        token: tokenFor('u-new'),
        name: 'New Person',
        domain: 'Quorvel.test',
        mailboxId: 'mbx-new',
        domainId: 'dom-9',
      },
    ])
    expect(localStorage.getItem('webmail_token')).toBe(tokenFor('u-new'))
    expect(toasts.toasts.value.map((toast) => [toast.type, toast.title, toast.message])).toEqual([
      ['success', 'Welcome', 'New.Person@Quorvel.test'],
    ])
    expect(router.currentRoute.value.fullPath).toBe('/webmail')
  })

  it('names the account after the address when the mailbox has no display name', async () => {
    loginReply = ok({ token: tokenFor('u2'), mailbox: { _id: 'mbx-2' } })
    const { wrapper } = await openPage()
    await signIn(wrapper, 'jo@quorvel.test', 'secret')
    expect(storedAccounts()).toEqual([expect.objectContaining({ name: 'jo', domainId: '', mailboxId: 'mbx-2' })])
  })

  it.each<[string, FakeReply | Error, string]>([
    [
      'a wrong password',
      { status: 401, json: { success: false, error: { message: 'Invalid email or password' } } },
      'Invalid email or password',
    ],
    ['an answer without success', { json: { success: false } }, 'Invalid email or password'],
    ['an answer without a token', ok({ mailbox: { _id: 'x' } }), 'Invalid email or password'],
    [
      'a rate limit',
      { status: 429, json: { success: false, message: 'Too many login attempts, try again in 15 minutes' } },
      'Too many login attempts, try again in 15 minutes',
    ],
    ['a network failure', { networkError: true }, 'Network error or server unavailable'],
    ['a failure without a message', new Error(''), 'Login failed — check your email and password'],
  ])('shows the error for %s, stores nothing and can be submitted again', async (_case, reply, text) => {
    const { wrapper, router } = await openPage()
    if (reply instanceof Error) {
      const { mailApi } = await import('@/api/mailApiService')
      vi.spyOn(mailApi, 'loginMailbox').mockRejectedValue(reply)
    } else {
      loginReply = reply
    }
    await signIn(wrapper, 'me@quorvel.test', 'secret')

    expect(byTestId(wrapper, 'login-error').text()).toBe(text)
    expect(localStorage.getItem('webmail_accounts')).toBeNull()
    expect(localStorage.getItem('webmail_token')).toBeNull()
    expect(router.currentRoute.value.path).toBe('/webmail/login')
    expect(submitButton(wrapper).disabled).toBe(false)
  })

  it('shows and hides the password and the forgotten-password notice', async () => {
    const { wrapper } = await openPage()
    const password = () => byTestId(wrapper, 'login-password').element as HTMLInputElement
    const toggle = byTestId(wrapper, 'login-toggle-password')
    expect([password().type, toggle.attributes('title')]).toEqual(['password', 'Show password'])
    await toggle.trigger('click')
    expect([password().type, toggle.attributes('title')]).toEqual(['text', 'Hide password'])

    const forgot = byTestId(wrapper, 'login-forgot')
    expect(forgot.text()).toBe('Forgot password?')
    await forgot.trigger('click')
    expect(forgot.text()).toBe('Close')
    expect(byTestId(wrapper, 'login-forgot-notice').text()).toContain('managed by your account administrator')
    await forgot.trigger('click')
    expect(byTestId(wrapper, 'login-forgot-notice').exists()).toBe(false)
  })
})

describe('adding an account', () => {
  it('shows the ordinary sign-in page when no account is stored', async () => {
    const { wrapper } = await openPage('/webmail/login?add=1')
    expect(byTestId(wrapper, 'provider-google').exists()).toBe(false)
    expect(byTestId(wrapper, 'login-cancel').exists()).toBe(false)
    expect(byTestId(wrapper, 'login-submit').exists()).toBe(true)
  })

  it('offers the four providers and a way back, and for Microsoft only the notice', async () => {
    storeSession([ACTIVE], ACTIVE.email)
    const { wrapper, router } = await openPage('/webmail/login?add=1')
    expect(['quorvel', 'google', 'microsoft', 'other'].map((id) => byTestId(wrapper, `provider-${id}`).text())).toEqual(
      ['Q Quorvel', 'G Google', 'M Microsoft', '@ Other'],
    )
    expect(byTestId(wrapper, 'login-submit').exists()).toBe(true)

    await byTestId(wrapper, 'provider-microsoft').trigger('click')
    expect(byTestId(wrapper, 'microsoft-notice').text()).toContain('Microsoft 365 / Outlook.com')
    expect(wrapper.find('form').exists()).toBe(false)

    await byTestId(wrapper, 'login-cancel').trigger('click')
    await flushPromises()
    expect(router.currentRoute.value.fullPath).toBe('/webmail')
  })

  it('adds a Google account with the preset server and keeps the password out of storage', async () => {
    storeSession([ACTIVE], ACTIVE.email)
    const { wrapper, router, toasts } = await openPage('/webmail/login?add=1')
    await byTestId(wrapper, 'provider-google').trigger('click')
    expect(byTestId(wrapper, 'google-notice').exists()).toBe(true)
    expect(byTestId(wrapper, 'remote-host').exists()).toBe(false)

    await byTestId(wrapper, 'remote-email').setValue('someone@gmail.com')
    await byTestId(wrapper, 'remote-password').setValue('app-pass-1234')
    expect(submitButton(wrapper, 'remote-submit').disabled).toBe(false)
    await byTestId(wrapper, 'remote-submit').trigger('submit')
    await flushPromises()

    const request = seen.find((candidate) => candidate.path.includes('/remote-accounts'))
    expect(request?.path).toMatch(new RegExp(`/mailboxes/${ACTIVE.mailboxId}/remote-accounts$`))
    expect(request?.body).toEqual({
      name: 'someone@gmail.com',
      email: 'someone@gmail.com',
      host: 'imap.gmail.com',
      port: 993,
      protocol: 'imap',
      security: 'ssl',
      username: 'someone@gmail.com',
      password: 'app-pass-1234',
      leaveOnServer: true,
      enabled: true,
    })
    expect(toasts.toasts.value.map((toast) => [toast.title, toast.message])).toEqual([
      ['Account added', `someone@gmail.com will be fetched into ${ACTIVE.email}`],
    ])
    expect(router.currentRoute.value.fullPath).toBe('/webmail?tool=settings&settingsSection=forwarding')
    const everything = Object.keys(localStorage).map((key) => localStorage.getItem(key)).join('\n')
    expect(everything).not.toContain('app-pass-1234')
  })

  it('lets the username follow the address until it is edited and fills a known server', async () => {
    storeSession([ACTIVE], ACTIVE.email)
    const { wrapper } = await openPage('/webmail/login?add=1')
    await byTestId(wrapper, 'provider-other').trigger('click')
    const value = (id: string) => (byTestId(wrapper, id).element as HTMLInputElement).value

    await byTestId(wrapper, 'remote-email').setValue('me@WEB.DE')
    expect([value('remote-username'), value('remote-host'), value('remote-port')]).toEqual([
      'me@WEB.DE',
      'imap.web.de',
      '993',
    ])

    await byTestId(wrapper, 'remote-username').setValue('me-login')
    await byTestId(wrapper, 'remote-email').setValue('me@gmail.com')
    expect([value('remote-username'), value('remote-host')]).toEqual(['me-login', 'imap.web.de'])
  })

  it.each([
    ['0', 993],
    ['-4', 993],
    ['abc', 993],
    ['995', 995],
  ])('sends port field "%s" as %s', async (port, sent) => {
    storeSession([ACTIVE], ACTIVE.email)
    const { wrapper } = await openPage('/webmail/login?add=1')
    await byTestId(wrapper, 'provider-other').trigger('click')
    await byTestId(wrapper, 'remote-email').setValue('me@example.org')
    await byTestId(wrapper, 'remote-host').setValue('mail.example.org')
    const portInput = byTestId(wrapper, 'remote-port').element as HTMLInputElement
    portInput.type = 'text' // lets the test type what a user could paste
    await byTestId(wrapper, 'remote-port').setValue(port)
    await byTestId(wrapper, 'remote-password').setValue('pw')
    await byTestId(wrapper, 'remote-submit').trigger('submit')
    await flushPromises()
    expect(seen.find((request) => request.path.includes('/remote-accounts'))?.body).toMatchObject({
      host: 'mail.example.org',
      port: sent,
    })
  })

  it.each([
    [
      'the service message',
      { status: 400, json: { success: false, message: 'IMAP login refused' } },
      'IMAP login refused',
    ],
    ['the fallback', new Error(''), 'Could not connect - check server, username and password'],
  ])('shows %s when adding fails, clears the password and stays', async (_case, reply, text) => {
    storeSession([ACTIVE], ACTIVE.email)
    const { wrapper, router } = await openPage('/webmail/login?add=1')
    if (reply instanceof Error) {
      const { mailApi } = await import('@/api/mailApiService')
      vi.spyOn(mailApi, 'createRemoteAccount').mockRejectedValue(reply)
    } else {
      remoteReply = reply
    }
    await byTestId(wrapper, 'provider-other').trigger('click')
    await byTestId(wrapper, 'remote-email').setValue('me@gmx.de')
    await byTestId(wrapper, 'remote-password').setValue('pw-secret')
    await byTestId(wrapper, 'remote-submit').trigger('submit')
    await flushPromises()

    expect(byTestId(wrapper, 'remote-error').text()).toBe(text)
    expect((byTestId(wrapper, 'remote-password').element as HTMLInputElement).value).toBe('')
    expect(router.currentRoute.value.path).toBe('/webmail/login')

    await byTestId(wrapper, 'provider-google').trigger('click')
    expect(byTestId(wrapper, 'remote-error').exists()).toBe(false)
  })
})
