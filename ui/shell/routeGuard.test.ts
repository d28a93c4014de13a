import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, type LocationQuery } from 'vue-router'
import { routeGuard, settingsRedirect, type GuardDecision } from './routeGuard'
import { createAppRouter } from './router'

// The routing table is under test here, not the views it shows: plain stand-ins
// keep each navigation from loading a whole screen and its dependencies.
vi.mock('@/session/WebmailLogin.vue', () => ({ default: { name: 'WebmailLogin', render: () => null } }))
vi.mock('@/mail/WebmailView.vue', () => ({ default: { name: 'WebmailView', render: () => null } }))

describe('routeGuard', () => {
  it.each<[string, LocationQuery, boolean, GuardDecision]>([
    // Public confidential messages
    ['/confidential/abc', {}, false, true],
    ['/confidential/abc', {}, true, true],
    // The sign-in page
    ['/webmail/login', {}, false, true],
    ['/webmail/login', {}, true, { path: '/webmail' }],
    ['/webmail/login/', {}, true, { path: '/webmail' }],
    ['/webmail/login', { add: '1' }, true, true],
    ['/webmail/login', { add: ['1', '2'] }, true, true],
    ['/webmail/login', { add: '0' }, true, { path: '/webmail' }],
    ['/webmail/login', { add: '1' }, false, true],
    // The mail view needs a session
    ['/webmail', {}, true, true],
    ['/webmail', {}, false, { path: '/webmail/login' }],
    ['/webmail/inbox', { msg: 'x' }, false, { path: '/webmail/login' }],
    ['/webmail/settings', {}, false, { path: '/webmail/login' }],
    // ...unless it is handed a session to take over
    ['/webmail', { autologin: '{"token":"t","email":"a@b"}' }, false, true],
    // Everything else
    ['/', {}, false, true],
    ['/elsewhere', {}, true, true],
  ])('%s %j signed in %s', (path, query, signedIn, expected) => {
    expect(routeGuard({ path, query }, signedIn)).toEqual(expected)
  })
})

describe('settingsRedirect', () => {
  it.each<[LocationQuery, GuardDecision]>([
    [{}, { path: '/webmail', query: { tool: 'settings' } }],
    [{ x: '1', settingsSection: 'rules' }, { path: '/webmail', query: { x: '1', settingsSection: 'rules', tool: 'settings' } }],
    [{ tool: 'filters' }, true],
    [{ tool: '' }, true],
  ])('%j', (query, expected) => {
    expect(settingsRedirect(query)).toEqual(expected)
  })
})

describe('application routes', () => {
  beforeEach(() => localStorage.clear())

  async function land(address: string): Promise<{ fullPath: string; name: unknown }> {
    const router = createAppRouter(createMemoryHistory())
    await router.push(address)
    const route = router.currentRoute.value
    return { fullPath: route.fullPath, name: route.name }
  }

  it.each([
    // address, signed in, lands on, route name
    ['/', false, '/webmail/login', 'webmail-login'],
    ['/', true, '/webmail', 'webmail'],
    ['/nowhere/at/all', false, '/webmail/login', 'webmail-login'],
    ['/nowhere', true, '/webmail', 'webmail'],
    ['/webmail/a/b', true, '/webmail', 'webmail'],
    ['/webmail/login', true, '/webmail', 'webmail'],
    ['/webmail/login?add=1', true, '/webmail/login?add=1', 'webmail-login'],
    ['/webmail/inbox', false, '/webmail/login', 'webmail-login'],
    ['/webmail/archive', true, '/webmail/archive', 'webmail-folder'],
    ['/webmail/settings?x=1', true, '/webmail?x=1&tool=settings', 'webmail'],
    ['/webmail/settings?tool=settings&settingsSection=rules', true, '/webmail/settings?tool=settings&settingsSection=rules', 'webmail-settings'],
    ['/confidential/abc', false, '/confidential/abc', 'confidential-viewer'],
  ] as const)('%s (signed in %s) lands on %s', async (address, signedIn, fullPath, name) => {
    if (signedIn) localStorage.setItem('webmail_token', 'token-1')
    expect(await land(address)).toEqual({ fullPath, name })
  })

  it('treats an empty stored token as signed out', async () => {
    localStorage.setItem('webmail_token', '')
    expect((await land('/webmail')).fullPath).toBe('/webmail/login')
  })
})
