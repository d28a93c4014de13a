// The mail view in the desktop window (the host's automation build under Xvfb, driven through
// WebKitWebDriver) against the local mail service with demo mail: sign-in, folder counts in the
// account tree, folders, opening an unread conversation, the local copy on reload, switching
// accounts from the tree, and screenshots in both themes.
import assert from 'node:assert/strict'
import { mkdir, writeFile } from 'node:fs/promises'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { startDesktop } from '../lib/desktop.mjs'
import {
  DEMO_ADDRESS,
  SECOND_DEMO_ADDRESS,
  addFault,
  clearFaults,
  folderUnread,
  messages,
  messagesRoute,
  signIn,
} from '../lib/mailSession.mjs'
import { repoRoot, startService } from '../lib/service.mjs'

const APP = 'quorvel://localhost'
const sleep = (ms) => new Promise((done) => setTimeout(done, ms))

let service
let desktop
let session
let secondSession

before(async () => {
  service = await startService()
  secondSession = await signIn(service, SECOND_DEMO_ADDRESS)
  session = await signIn(service, DEMO_ADDRESS)
  desktop = await startDesktop({ env: { QUORVEL_API_BASE: service.baseUrl } })
  await desktop.session.setWindowRect({ width: 1280, height: 800 })
})

after(async () => {
  await desktop?.stop()
  await service?.stop()
})

const waitInPage = (script, args = [], what = script) => desktop.session.waitFor(script, { args, what })

function inboxBadge() {
  return desktop.session.execute(
    `const badge = document.querySelector('.tree-folder[data-slug="inbox"] .tree-unread');
     return badge ? Number(badge.textContent.trim()) : 0`,
  )
}

/** Clicks the first element whose text holds `text` inside the message list area. */
function clickText(text) {
  return waitInPage(
    `const wanted = arguments[0];
     const area = document.querySelector('.reading-pane-list') || document.body;
     const walker = document.createTreeWalker(area, NodeFilter.SHOW_TEXT);
     while (walker.nextNode()) {
       if (walker.currentNode.textContent.includes(wanted)) { walker.currentNode.parentElement.click(); return true }
     }
     return false`,
    [text],
    `text "${text}"`,
  )
}

/** Fills the sign-in form as a user does and waits for the mail view of that account. */
async function signInWithForm(email) {
  await desktop.session.waitForElement('[data-testid="login-email"]')
  await desktop.session.execute(
    `const [email, password] = arguments;
     const fill = (selector, value) => {
       const input = document.querySelector(selector);
       input.value = value;
       input.dispatchEvent(new Event('input', { bubbles: true }));
     };
     fill('[data-testid="login-email"]', email);
     fill('[data-testid="login-password"]', password);`,
    [email, service.password],
  )
  await waitInPage(`return !document.querySelector('[data-testid="login-submit"]').disabled`)
  await desktop.session.execute(`document.querySelector('[data-testid="login-submit"]').click()`)
  await waitInPage(
    `return location.pathname === '/webmail' &&
       document.querySelector('.tree-account-row[data-email="' + arguments[0] + '"] .font-semibold') !== null`,
    [email],
    `${email} signed in`,
  )
}

async function capture(name) {
  const artifacts = join(repoRoot, 'e2e', 'artifacts')
  await mkdir(artifacts, { recursive: true })
  await writeFile(join(artifacts, `${name}.png`), await desktop.session.screenshot())
}

describe('mail view in the desktop window', () => {
  test('signs in and shows the folder counts of the service in the account tree', async () => {
    await desktop.session.navigate(`${APP}/webmail/login`)
    await signInWithForm(SECOND_DEMO_ADDRESS)
    await desktop.session.execute(`document.querySelector('.tree-add-account').click()`)
    await waitInPage(`return location.search.includes('add=1')`)
    await signInWithForm(DEMO_ADDRESS)
    await desktop.session.waitForElement('.tree-folder[data-slug="inbox"]')
    const expected = await folderUnread(service, session)
    await waitInPage(
      `const badge = document.querySelector('.tree-folder[data-slug="inbox"] .tree-unread');
       return (badge ? Number(badge.textContent.trim()) : 0) === arguments[0]`,
      [expected],
      'the Inbox count',
    )
    assert.equal(await desktop.session.execute('return document.documentElement.dataset.layout'), 'native')
    assert.equal(await desktop.session.execute('return document.querySelector(".reading-pane").dataset.mode'), 'below')
  })

  test('opens a folder from the tree', async () => {
    const { messages: sent } = await messages(service, session, 'Sent')
    await desktop.session.execute('document.querySelector(\'.tree-folder[data-slug="sent"]\').click()')
    await waitInPage(
      `return document.querySelector('.reading-pane-list')?.textContent.includes(arguments[0])`,
      [sent[0].subject.trim()],
      'the Sent list',
    )
    assert.equal(await desktop.session.execute('return document.querySelector(".view-title").textContent.trim()'), 'Sent')
    await desktop.session.execute('document.querySelector(\'.tree-folder[data-slug="inbox"]\').click()')
    await waitInPage('return document.querySelector(".view-title").textContent.trim() === "Inbox"')
  })

  test('opening an unread conversation lowers the Inbox count', async () => {
    const before = await inboxBadge()
    const { messages: inbox } = await messages(service, session, 'INBOX')
    const unread = inbox.find((message) => !message.flags?.seen && message.subject)
    assert.ok(unread, 'the demo Inbox has unread mail')
    await clickText(unread.subject.trim())
    await desktop.session.waitForElement('.mail-email-view')
    await waitInPage(
      `const badge = document.querySelector('.tree-folder[data-slug="inbox"] .tree-unread');
       return (badge ? Number(badge.textContent.trim()) : 0) < arguments[0]`,
      [before],
      'a lower Inbox count',
    )
    await sleep(1500)
    assert.equal(await folderUnread(service, session), await inboxBadge())
    await sleep(300)
    await capture('desktop-mailview-light')
  })

  test('after a restart of the page the Inbox shows from the local copy while the service is slow', async () => {
    const { messages: inbox } = await messages(service, session, 'INBOX')
    await addFault(service, { method: 'GET', pathPrefix: messagesRoute(session), delayMs: 20_000 })
    try {
      await desktop.session.navigate(`${APP}/webmail`)
      const started = Date.now()
      await waitInPage(
        `return document.querySelector('.reading-pane-list')?.textContent.includes(arguments[0])`,
        [inbox[1].subject.trim()],
        'a row from the local copy',
      )
      assert.ok(Date.now() - started < 15_000)
    } finally {
      await clearFaults(service)
    }
  })

  test('switches to the other account from the tree', async () => {
    await desktop.session.navigate(`${APP}/webmail`)
    await desktop.session.waitForElement(`.tree-account-row[data-email="${SECOND_DEMO_ADDRESS}"]`)
    await desktop.session.execute(
      `const row = document.querySelector('.tree-account-row[data-email="${SECOND_DEMO_ADDRESS}"]');
       if (row.getAttribute('aria-expanded') !== 'true') row.click()`,
    )
    await waitInPage(
      `const account = [...document.querySelectorAll('.tree-account')].find((node) =>
         node.querySelector('[data-email="${SECOND_DEMO_ADDRESS}"]'));
       const inbox = account && account.querySelector('.tree-folder[data-slug="inbox"]');
       if (inbox) inbox.click();
       return Boolean(inbox)`,
    )
    await waitInPage(`return localStorage.getItem('webmail_active_email') === '${SECOND_DEMO_ADDRESS}'`)
    const expected = await folderUnread(service, secondSession)
    await waitInPage(
      `const bold = document.querySelector('.tree-account-row[data-email="${SECOND_DEMO_ADDRESS}"] .font-semibold');
       const badge = document.querySelector('.tree-folder[data-slug="inbox"] .tree-unread');
       return Boolean(bold) && (badge ? Number(badge.textContent.trim()) : 0) === arguments[0]`,
      [expected],
      'the second account active',
    )
  })

  test('is captured in the dark theme', async () => {
    await desktop.session.execute(`localStorage.setItem('quorvel.theme', 'dark')`)
    await desktop.session.navigate(`${APP}/webmail`)
    await desktop.session.waitForElement('.tree-folder[data-slug="inbox"]')
    assert.ok(await desktop.session.execute('return document.documentElement.classList.contains("dark")'))
    await sleep(1500)
    await capture('desktop-mailview-dark')
  })
})
