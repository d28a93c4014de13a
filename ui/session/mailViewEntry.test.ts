import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, createRouter, type Router } from 'vue-router'
import { installFakeFetch, ok } from '@/api/testing/fakeFetch'
import { routeGuard } from '@/shell/routeGuard'
import { accountFor, storeSession, storedEmails, tokenFor } from './testing/sessionFixtures'

const A = accountFor('a@quorvel.test')
const B = accountFor('b@quorvel.test')
const HANDED_OVER = accountFor('handover@quorvel.test', { name: 'Hand Over', mailboxId: 'mbx-h', domainId: 'dom-h' })

const Blank = { template: '<div />' }

beforeEach(() => {
  vi.resetModules()
  localStorage.clear()
  installFakeFetch(() => ok({ delegatedMailboxes: [] }))
})

afterEach(() => {
  vi.unstubAllGlobals()
  window.history.replaceState(null, '', '/')
})

/** Opens the mail view's address in the page and in a router, as a page load would. */
async function openMailView(address: string): Promise<{ router: Router; enter: () => Promise<boolean> }> {
  window.history.replaceState(null, '', address)
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/webmail', component: Blank },
      { path: '/webmail/login', component: Blank },
    ],
  })
  await router.push(address)
  const { enterMailView } = await import('./mailViewEntry')
  return { router, enter: () => enterMailView(router) }
}

function autologinAddress(payload: unknown, extra = ''): string {
  const text = typeof payload === 'string' ? payload : JSON.stringify(payload)
  return `/webmail?autologin=${encodeURIComponent(text)}${extra}`
}

describe('the mail view entry', () => {
  it('takes over an autologin session, removes it from the address and from the router, and goes on', async () => {
    storeSession([A], A.email)
    const { router, enter } = await openMailView(
      autologinAddress({
        token: HANDED_OVER.token,
        email: HANDED_OVER.email,
        name: 'Hand Over',
        mailboxId: 'mbx-h',
        domainId: 'dom-h',
      }),
    )
    expect(await enter()).toBe(true)

    expect(window.location.pathname + window.location.search).toBe('/webmail')
    expect(router.currentRoute.value.fullPath).toBe('/webmail')
    expect(storedEmails()).toEqual([A.email, HANDED_OVER.email])
    expect(localStorage.getItem('webmail_active_email')).toBe(HANDED_OVER.email)
    expect(localStorage.getItem('auth_token')).toBe(HANDED_OVER.token)
    const { useWebmailAccounts } = await import('./useWebmailAccounts')
    expect(useWebmailAccounts().activeAccount.value).toEqual({
      email: HANDED_OVER.email,
      token: HANDED_OVER.token,
      name: 'Hand Over',
      domain: 'quorvel.test',
      mailboxId: 'mbx-h',
      domainId: 'dom-h',
    })
  })

  it.each([
    ['without email', { token: HANDED_OVER.token }],
    ['with an empty email', { token: HANDED_OVER.token, email: '' }],
    ['that is not an object', '"just text"'],
  ])('ignores a payload %s and, with no other account, sends the user to sign-in', async (_case, payload) => {
    const warned = vi.spyOn(console, 'warn')
    const { router, enter } = await openMailView(autologinAddress(payload))
    expect(await enter()).toBe(false)
    expect(router.currentRoute.value.fullPath).toBe('/webmail/login')
    expect(window.location.search).toBe('')
    expect(localStorage.getItem('webmail_accounts')).toBeNull()
    expect(warned).not.toHaveBeenCalled()
  })

  it('logs an unreadable payload without any of its text and keeps the stored session', async () => {
    storeSession([A], A.email)
    const warned = vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    const secret = `{"token":"${HANDED_OVER.token}", broken`
    const { enter } = await openMailView(autologinAddress(secret, '&folder=inbox'))
    expect(await enter()).toBe(true)

    expect(window.location.pathname + window.location.search).toBe('/webmail')
    expect(storedEmails()).toEqual([A.email])
    expect(warned).toHaveBeenCalledWith('Invalid autologin payload:', 'SyntaxError')
    const logged = JSON.stringify(warned.mock.calls)
    expect(logged).not.toContain(HANDED_OVER.token.slice(0, 12))
  })

  it('sends the user to sign-in when no account is stored', async () => {
    const { router, enter } = await openMailView('/webmail?folder=sent')
    expect(await enter()).toBe(false)
    expect(router.currentRoute.value.path).toBe('/webmail/login')
  })

  it.each([
    ['an unreadable account list', async () => storeSession('[{"email": broken')],
    [
      'an account list emptied while the page was open',
      async () => (await import('./useWebmailAccounts')).useWebmailAccounts(),
    ],
  ])('clears the session keys left with %s and lands on sign-in', async (_case, arrange) => {
    const { router, enter } = await openMailView('/webmail')
    await arrange()
    const leftBehind = { webmail_token: tokenFor('user-a'), auth_token: tokenFor('user-a'), webmail_active_email: A.email }
    for (const [key, value] of Object.entries(leftBehind)) localStorage.setItem(key, value)
    localStorage.setItem('webmail_user', JSON.stringify({ email: A.email }))
    // The application's guard: a stored "webmail_token" counts as signed in.
    router.beforeEach((to) => routeGuard(to, localStorage.getItem('webmail_token') !== null))

    expect(await enter()).toBe(false)
    expect(router.currentRoute.value.path).toBe('/webmail/login')
    for (const key of [...Object.keys(leftBehind), 'webmail_user']) expect(localStorage.getItem(key)).toBeNull()
  })

  it('signs every account out when any stored token is malformed', async () => {
    storeSession([A, { ...B, token: 'not-a-token' }], A.email)
    const { router, enter } = await openMailView('/webmail')
    expect(await enter()).toBe(false)
    expect(router.currentRoute.value.path).toBe('/webmail/login')
    expect(localStorage.getItem('webmail_accounts')).toBeNull()
    expect(localStorage.getItem('webmail_token')).toBeNull()
    expect(localStorage.getItem('auth_token')).toBeNull()
  })

  it('lets the mail view start with well-formed tokens and leaves its address alone', async () => {
    storeSession([A, B], B.email)
    const { router, enter } = await openMailView('/webmail?folder=sent')
    expect(await enter()).toBe(true)
    expect(router.currentRoute.value.fullPath).toBe('/webmail?folder=sent')
    expect(storedEmails()).toEqual([A.email, B.email])
  })
})
