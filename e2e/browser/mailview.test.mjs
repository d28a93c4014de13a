// The mail view in Chromium against the local mail service with demo mail: sign-in, folder
// counts in the account tree, folders, opening an unread conversation, the local copy on
// reload, switching accounts from the tree, and screenshots in both themes.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { launchBrowser } from '../lib/browser.mjs'
import {
  DEMO_ADDRESS,
  SECOND_DEMO_ADDRESS,
  addFault,
  clearFaults,
  createFolder,
  deliver,
  folderUnread,
  messages,
  messagesRoute,
  signIn,
} from '../lib/mailSession.mjs'
import { startService } from '../lib/service.mjs'

const UI_TIMEOUT_MS = 15_000

let service
let session
let secondSession

before(async () => {
  service = await startService()
  secondSession = await signIn(service, SECOND_DEMO_ADDRESS)
  session = await signIn(service, DEMO_ADDRESS)
})

after(async () => {
  await service?.stop()
})

/** The Inbox count the account tree shows for the active account. */
function treeInboxUnread(page) {
  return page.evaluate(() => {
    const row = document.querySelector('.tree-folder[data-slug="inbox"] .tree-unread')
    return row ? Number(row.textContent.trim()) : 0
  })
}

/** Signs in through the sign-in page, as a user does. */
async function signInWithForm(page, email) {
  await page.waitForSelector('[data-testid="login-email"]', { timeout: UI_TIMEOUT_MS })
  await page.fill('[data-testid="login-email"]', email)
  await page.fill('[data-testid="login-password"]', service.password)
  await page.click('[data-testid="login-submit"]')
  await page.waitForFunction(() => location.pathname === '/webmail', null, { timeout: UI_TIMEOUT_MS })
  await page.waitForSelector(`.tree-account-row[data-email="${email}"] .font-semibold`, { timeout: UI_TIMEOUT_MS })
}

/** Both demo mailboxes signed in, the first one active: the second first, then the first added from the tree. */
async function openSignedIn(browser) {
  const { page } = browser
  await page.goto(`${service.baseUrl}/webmail/login`)
  await signInWithForm(page, SECOND_DEMO_ADDRESS)
  await page.click('.tree-add-account')
  await page.waitForFunction(() => location.search.includes('add=1'), null, { timeout: UI_TIMEOUT_MS })
  await signInWithForm(page, DEMO_ADDRESS)
  await page.waitForSelector('.tree-folder[data-slug="inbox"]', { timeout: UI_TIMEOUT_MS })
}

/** An unread Inbox message whose conversation the service reports with its unread members. */
async function unreadConversation() {
  const { messages: inbox } = await messages(service, session, 'INBOX')
  const unread = inbox.filter((message) => !message.flags?.seen)
  assert.ok(unread.length > 0, 'the demo Inbox has unread mail')
  const pick = unread.find((message) => message.subject) ?? unread[0]
  return { message: pick, subject: pick.subject.trim() }
}

// The account tree is the folder column of the native layout, which the
// desktop always uses; in the browser the preview's "Desktop" choice picks it.
async function launchNativeBrowser(options) {
  const browser = await launchBrowser(options)
  // Frames without storage (a PDF viewer's) run the script too.
  await browser.page.addInitScript(() => {
    try {
      localStorage.setItem('quorvel.desktopLayout', 'native')
    } catch {}
  })
  return browser
}

describe('mail view in the browser', () => {
  let browser

  before(async () => {
    browser = await launchNativeBrowser()
    await openSignedIn(browser)
  })
  after(async () => {
    await browser?.close()
  })

  test('shows the folder counts of the service in the account tree', async () => {
    const expected = await folderUnread(service, session)
    await browser.page.waitForFunction(
      (count) => {
        const badge = document.querySelector('.tree-folder[data-slug="inbox"] .tree-unread')
        return (badge ? Number(badge.textContent.trim()) : 0) === count
      },
      expected,
      { timeout: UI_TIMEOUT_MS },
    )
    const accounts = await browser.page.$$eval('.tree-account-row', (rows) => rows.map((row) => row.dataset.email))
    assert.deepEqual(accounts.sort(), [DEMO_ADDRESS, SECOND_DEMO_ADDRESS].sort())
  })

  test('opens a folder from the tree and lists its mail', async () => {
    const { messages: sent } = await messages(service, session, 'Sent')
    assert.ok(sent.length > 0, 'the demo mailbox has sent mail')
    await browser.page.click('.tree-folder[data-slug="sent"]')
    await browser.page.waitForFunction(() => location.search.includes('folder=sent'), null, { timeout: UI_TIMEOUT_MS })
    await browser.page.getByText(sent[0].subject.trim(), { exact: false }).first().waitFor({ timeout: UI_TIMEOUT_MS })
    assert.equal(await browser.page.textContent('.view-title'), 'Sent')
    await browser.page.click('.tree-folder[data-slug="inbox"]')
    await browser.page.waitForFunction(() => !location.search.includes('folder='), null, { timeout: UI_TIMEOUT_MS })
  })

  test('opening an unread conversation lowers the Inbox count at once and on the service', async () => {
    const before = await treeInboxUnread(browser.page)
    const { subject } = await unreadConversation()
    await browser.page.getByText(subject, { exact: false }).first().click()
    await browser.page.waitForSelector('.mail-email-view', { timeout: UI_TIMEOUT_MS })
    await browser.page.waitForFunction(
      (count) => {
        const badge = document.querySelector('.tree-folder[data-slug="inbox"] .tree-unread')
        return (badge ? Number(badge.textContent.trim()) : 0) < count
      },
      before,
      { timeout: UI_TIMEOUT_MS },
    )
    const shown = await treeInboxUnread(browser.page)
    // The service agrees once the marks have gone out one after another.
    const deadline = Date.now() + UI_TIMEOUT_MS
    while ((await folderUnread(service, session)) !== shown && Date.now() < deadline) await new Promise((r) => setTimeout(r, 200))
    assert.equal(await folderUnread(service, session), shown)
    assert.match(await browser.page.evaluate(() => location.search), /msg=/)
    await browser.screenshot('mailview-conversation-light')
  })

  test('after a reload the Inbox shows from the local copy while the service is slow', async () => {
    const { messages: inbox } = await messages(service, session, 'INBOX')
    const newest = inbox[0].subject.trim()
    await addFault(service, { method: 'GET', pathPrefix: messagesRoute(session), delayMs: 20_000 })
    try {
      await browser.page.goto(`${service.baseUrl}/webmail`)
      const started = Date.now()
      await browser.page.getByText(newest, { exact: false }).first().waitFor({ timeout: 10_000 })
      assert.ok(Date.now() - started < 10_000)
    } finally {
      await clearFaults(service)
    }
  })

  test('switches to the other account from the tree', async () => {
    const other = browser.page.locator(`.tree-account-row[data-email="${SECOND_DEMO_ADDRESS}"]`)
    if ((await other.getAttribute('aria-expanded')) !== 'true') await other.click()
    const otherInbox = browser.page.locator(`.tree-account:has([data-email="${SECOND_DEMO_ADDRESS}"]) .tree-folder[data-slug="inbox"]`)
    await Promise.all([browser.page.waitForEvent('load', { timeout: UI_TIMEOUT_MS }), otherInbox.click()])
    await browser.page.waitForSelector(`.tree-account-row[data-email="${SECOND_DEMO_ADDRESS}"] .font-semibold`, {
      timeout: UI_TIMEOUT_MS,
    })
    const active = await browser.page.evaluate(() => localStorage.getItem('webmail_active_email'))
    assert.equal(active, SECOND_DEMO_ADDRESS)
    const expected = await folderUnread(service, secondSession)
    await browser.page.waitForFunction(
      (count) => {
        const badge = document.querySelector('.tree-folder[data-slug="inbox"] .tree-unread')
        return (badge ? Number(badge.textContent.trim()) : 0) === count
      },
      expected,
      { timeout: UI_TIMEOUT_MS },
    )
  })
})

describe('folders named with letters outside a-z', () => {
  // "Bücher" and "Bcher" share the slug "bcher", and a Greek name has none at all; each must
  // still get a place of its own in the tree and open its own messages.
  const names = ['Bücher', 'Bcher', 'Βιβλία']
  let browser

  before(async () => {
    for (const name of names) {
      await createFolder(service, session, name)
      await deliver(service, { to: DEMO_ADDRESS, folder: name, subject: `Kept in ${name}` })
    }
    browser = await launchNativeBrowser()
    await openSignedIn(browser)
  })
  after(async () => {
    await browser?.close()
  })

  function rowOf(name) {
    return browser.page.locator('.tree-folder').filter({ hasText: new RegExp(`^\\s*${name}\\s*$`) })
  }

  test('each gets a slug of its own', async () => {
    await rowOf('Βιβλία').waitFor({ timeout: UI_TIMEOUT_MS })
    const slugs = []
    for (const name of names) slugs.push(await rowOf(name).getAttribute('data-slug'))
    assert.equal(new Set(slugs).size, names.length, `slugs ${slugs}`)
    assert.ok(slugs.every((slug) => /^[a-z0-9-]+$/.test(slug)), `slugs ${slugs}`)
  })

  for (const name of names) {
    test(`${name} opens its own messages`, async () => {
      await rowOf(name).click()
      await browser.page.getByText(`Kept in ${name}`, { exact: true }).first().waitFor({ timeout: UI_TIMEOUT_MS })
      assert.equal((await browser.page.textContent('.view-title')).trim(), name)
      const listText = await browser.page.textContent('.reading-pane-list')
      for (const other of names.filter((entry) => entry !== name)) {
        assert.ok(!listText.includes(`Kept in ${other}`), `${other} is not listed in ${name}`)
      }
    })
  }
})

describe('mail view in the dark theme', () => {
  test('is captured for review', async () => {
    const browser = await launchNativeBrowser({ colorScheme: 'dark' })
    try {
      await openSignedIn(browser)
      const { subject } = await unreadConversation().catch(async () => {
        const { messages: inbox } = await messages(service, session, 'INBOX')
        return { subject: inbox[0].subject.trim() }
      })
      await browser.page.getByText(subject, { exact: false }).first().click()
      await browser.page.waitForSelector('.mail-email-view', { timeout: UI_TIMEOUT_MS })
      assert.ok(await browser.page.evaluate(() => document.documentElement.classList.contains('dark')))
      await browser.screenshot('mailview-conversation-dark')
      assert.deepEqual(browser.pageErrors, [])
    } finally {
      await browser.close()
    }
  })
})
