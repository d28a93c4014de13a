// Sign-in and the stored session in the desktop window against the local mail
// service: the session outlives a restart of the program on the same profile;
// a second mailbox is added from the account tree, switched to from the tree,
// and the mailboxes are signed out of from the account menu, one and then all.
import assert from 'node:assert/strict'
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { startDesktop } from '../lib/desktop.mjs'
import { repoRoot, startService } from '../lib/service.mjs'

const DEMO = 'demo@quorvel.test'
const DEMO2 = 'demo2@quorvel.test'
const ORIGIN = 'quorvel://localhost'
const WAIT_MS = 20_000
// Sign-out and account switches make the page load itself afresh. Unlike a
// WebDriver navigation, whose command returns only once the page has loaded,
// such a load runs inside the wait: unload, the embedded files, parsing the
// interface and every resource up to the load event. On a busy machine that
// alone can take longer than an in-page change.
const PAGE_LOAD_MS = 60_000
const artifactsDir = join(repoRoot, 'e2e', 'artifacts')


let service
let home
let desktop

async function launch() {
  desktop = await startDesktop({ env: { QUORVEL_API_BASE: service.baseUrl }, home })
  return desktop.session
}

before(async () => {
  service = await startService()
  home = await mkdtemp(join(tmpdir(), 'quorvel-e2e-session-home-'))
})

after(async () => {
  await desktop?.stop()
  if (home) await rm(home, { recursive: true, force: true })
  await service?.stop()
})

/** Polls a page expression until it is truthy; returns its value. */
const waitUntil = (session, expression, what, args = []) =>
  session.waitFor(`return (${expression})`, { args, what, timeoutMs: WAIT_MS })

/**
 * The interface is shown at `path`: the address says so and the application
 * has drawn into its root. That is the state the test goes on from; the load
 * event (every image and icon of the page fetched) is not.
 */
const atPath = (session, path, { timeoutMs = WAIT_MS, reloaded = false } = {}) =>
  session.waitFor(
    `return location.pathname + location.search === arguments[0] && (document.getElementById('app')?.childElementCount ?? 0) > 0` +
      (reloaded ? ` && ${newDocument}` : ''),
    { args: [path], what: `arrival at ${path}${reloaded ? ' in a new document' : ''}`, timeoutMs },
  )

/**
 * Marks the document shown now. Actions that end in a page load (sign-out,
 * switching accounts) change the session, and what the old document draws
 * from it, before the new document arrives: a wait that only looks at the
 * screen can be met by the old document, and the next step then races the
 * load. Waiting for the mark to be gone waits for the new document itself.
 */
const markDocument = (session) => session.execute(`window.__e2eOldDocument = true`)
const newDocument = `window.__e2eOldDocument !== true`

/** Clicks an element once it is there, as a user's click would reach it. */
async function click(session, selector) {
  await waitUntil(session, `document.querySelector(arguments[0]) !== null`, `${selector} to appear`, [selector])
  await session.execute(`document.querySelector(arguments[0]).click()`, [selector])
}

/** The account tree shows `email` as the active account (its address in bold). */
const treeShowsActive = (session, email) =>
  waitUntil(
    session,
    `document.querySelector('.tree-account-row[data-email="' + arguments[0] + '"] .font-semibold') !== null`,
    `${email} as the active account of the tree`,
    [email],
  )

function storedSession(session) {
  return session.execute(`
    const accounts = JSON.parse(localStorage.getItem('webmail_accounts') ?? 'null')
    return {
      emails: Array.isArray(accounts) ? accounts.map((account) => account.email) : null,
      tokens: Array.isArray(accounts) ? Object.fromEntries(accounts.map((a) => [a.email, a.token])) : null,
      active: localStorage.getItem('webmail_active_email'),
      webmailToken: localStorage.getItem('webmail_token'),
      authToken: localStorage.getItem('auth_token'),
    }`)
}

/** Types into the sign-in form the way the inputs see typing, and submits it as Enter does. */
async function signIn(session, email, password) {
  await waitUntil(session, `document.querySelector('[data-testid="login-submit"]')`, 'the sign-in form')
  await session.execute(
    `const [email, password] = arguments
     for (const [id, value] of [['login-email', email], ['login-password', password]]) {
       const input = document.querySelector('[data-testid="' + id + '"]')
       input.focus()
       input.value = value
       input.dispatchEvent(new Event('input', { bubbles: true }))
     }
     document.querySelector('[data-testid="login-password"]').form.requestSubmit()`,
    [email, password],
  )
}

/** Adds a mailbox through the tree's "Add account…" row and the add-account page. */
async function addAccountFromTree(session, email) {
  await click(session, '.tree-add-account')
  await atPath(session, '/webmail/login?add=1')
  await waitUntil(session, `document.querySelector('[data-testid="provider-quorvel"]')`, 'the provider tiles')
  await signIn(session, email, service.password)
  await atPath(session, '/webmail')
  await treeShowsActive(session, email)
}

describe('the session in the desktop window', () => {
  test('a signed-out start shows the sign-in page; signing in opens the mail view', async () => {
    const session = await launch()
    await session.navigate(`${ORIGIN}/`)
    await atPath(session, '/webmail/login')
    const heading = await waitUntil(session, `document.querySelector('h1')?.textContent.trim()`, 'the heading')
    assert.equal(heading, 'Sign in to your mailbox')
    await waitUntil(session, `document.querySelector('[data-testid="login-logo"]')?.complete`, 'the logo')
    await mkdir(artifactsDir, { recursive: true })
    await writeFile(join(artifactsDir, 'desktop-session-sign-in.png'), await session.screenshot())

    await signIn(session, DEMO, service.password)
    await atPath(session, '/webmail')
    await treeShowsActive(session, DEMO)
    const stored = await storedSession(session)
    assert.deepEqual(stored.emails, [DEMO])
    assert.equal(stored.active, DEMO)
    assert.equal(stored.authToken, stored.tokens[DEMO])
    assert.equal(stored.webmailToken, stored.tokens[DEMO])
  })

  test('after a restart on the same profile the window opens the mail view still signed in', async () => {
    const before = await storedSession(desktop.session)
    await desktop.stop()
    desktop = null
    const session = await launch()
    await session.navigate(`${ORIGIN}/`)
    await atPath(session, '/webmail')
    await treeShowsActive(session, DEMO)
    const after = await storedSession(session)
    assert.deepEqual(after.emails, before.emails)
    assert.equal(after.authToken, before.authToken)
  })

  test('the second demo mailbox is added from the tree and becomes active', async () => {
    const { session } = desktop
    await addAccountFromTree(session, DEMO2)
    const stored = await storedSession(session)
    assert.deepEqual(stored.emails, [DEMO, DEMO2])
    assert.equal(stored.active, DEMO2)
    assert.equal(stored.authToken, stored.tokens[DEMO2])
    await writeFile(join(artifactsDir, 'desktop-session-two-accounts.png'), await session.screenshot())
  })

  test('choosing the other mailbox’s Inbox in the tree switches to it', async () => {
    const { session } = desktop
    await click(session, `.tree-account-row[data-email="${DEMO}"]`)
    await markDocument(session)
    await click(session, `.tree-account:has([data-email="${DEMO}"]) .tree-folder[data-slug="inbox"]`)
    await atPath(session, '/webmail?folder=inbox', { timeoutMs: PAGE_LOAD_MS, reloaded: true })
    await treeShowsActive(session, DEMO)
    const stored = await storedSession(session)
    assert.equal(stored.active, DEMO)
    assert.equal(stored.authToken, stored.tokens[DEMO])
  })

  test('signing out of the active mailbox from the account menu keeps the other one', async () => {
    const { session } = desktop
    await click(session, 'button[aria-label="Account menu"]')
    await markDocument(session)
    await click(session, '[data-action="sign-out"]')
    await session.waitFor(`return ${newDocument} && document.querySelector('.tree-account-row') !== null`, {
      what: 'the mail view loaded afresh',
      timeoutMs: PAGE_LOAD_MS,
    })
    await treeShowsActive(session, DEMO2)
    const stored = await storedSession(session)
    assert.deepEqual(stored.emails, [DEMO2])
    assert.equal(stored.authToken, stored.tokens[DEMO2])
  })

  test('signing out of all accounts returns to the sign-in page with nothing stored', async () => {
    const { session } = desktop
    await addAccountFromTree(session, DEMO)
    assert.deepEqual((await storedSession(session)).emails, [DEMO2, DEMO])

    await click(session, 'button[aria-label="Account menu"]')
    await markDocument(session)
    await click(session, '[data-action="sign-out-all"]')
    await atPath(session, '/webmail/login', { timeoutMs: PAGE_LOAD_MS, reloaded: true })
    await waitUntil(session, `document.querySelector('[data-testid="login-submit"]')`, 'the sign-in form')
    assert.deepEqual(await storedSession(session), {
      emails: null,
      tokens: null,
      active: null,
      webmailToken: null,
      authToken: null,
    })
    await session.navigate(`${ORIGIN}/webmail`)
    await atPath(session, '/webmail/login')
  })
})
