// The contacts and block list tools in the desktop window (the host's automation build under
// Xvfb, driven through WebKitWebDriver) against the local service: a contact added, filtered
// for, edited, found again after a reload and deleted after the confirmation; an address and a
// domain blocked with their mail landing in Spam, then unblocked; and "Block sender" in the
// message view showing up in the block list.
import assert from 'node:assert/strict'
import { mkdir, writeFile } from 'node:fs/promises'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { startDesktop } from '../lib/desktop.mjs'
import {
  DEMO_ADDRESS,
  SECOND_DEMO_ADDRESS,
  autologinPath,
  deliver,
  messages,
  serviceRequest,
  signIn,
} from '../lib/mailSession.mjs'
import { setMailboxSettings, waitForMessage } from '../lib/replyMail.mjs'
import { repoRoot, startService } from '../lib/service.mjs'

const APP = 'quorvel://localhost'
const TAG = `d${Date.now().toString(36)}`
const WAIT_MS = 20_000
const ENTER = '\uE007'

let service
let desktop
let session
let secondSession

before(async () => {
  service = await startService()
  session = await signIn(service, DEMO_ADDRESS)
  secondSession = await signIn(service, SECOND_DEMO_ADDRESS)
  await setMailboxSettings(service, secondSession, { undoSendSeconds: 0 })
  desktop = await startDesktop({ env: { QUORVEL_API_BASE: service.baseUrl } })
  await desktop.session.setWindowRect({ width: 1280, height: 900 })
  await desktop.session.navigate(`${APP}${autologinPath(session)}`)
  await desktop.session.waitForElement('.tree-folder[data-slug="inbox"]')
})

after(async () => {
  await desktop?.stop()
  await service?.stop()
})

const run = (script, args = []) => desktop.session.execute(script, args)
const waitInPage = (script, args = [], what = script) => desktop.session.waitFor(script, { args, what, timeoutMs: WAIT_MS })
const click = (selector) => run(`document.querySelector(arguments[0]).click()`, [selector])
const present = (selector, what = selector) => waitInPage(`return document.querySelector(arguments[0]) !== null`, [selector], what)

function waitForToast(title) {
  return waitInPage(
    `return [...document.querySelectorAll('.toast')].some((toast) => toast.textContent.includes(arguments[0]))`,
    [title],
    `the toast "${title}"`,
  )
}

/** Clicks the first element matching `selector` whose text holds `text`. */
function clickWithText(selector, text) {
  return run(
    `const found = [...document.querySelectorAll(arguments[0])].find((node) => node.textContent.includes(arguments[1]))
     found.click()`,
    [selector, text],
  )
}

function blockRowShown(text, shown = true) {
  return waitInPage(
    `return [...document.querySelectorAll('.blocklist-row')].some((row) => row.textContent.includes(arguments[0])) === arguments[1]`,
    [text, shown],
    `${text} ${shown ? 'listed' : 'gone'}`,
  )
}

async function openTool(tool) {
  await desktop.session.navigate(`${APP}/webmail?tool=${tool}`)
  await present(tool === 'contacts' ? '.webmail-contacts' : '.webmail-blocklist', `the ${tool} tool`)
}

async function capture(name) {
  const artifacts = join(repoRoot, 'e2e', 'artifacts')
  await mkdir(artifacts, { recursive: true })
  await writeFile(join(artifacts, `${name}.png`), await desktop.session.screenshot())
}

function sendFromSecond(subject) {
  return serviceRequest(service, 'POST', `/api/mail/mailboxes/${encodeURIComponent(secondSession.mailboxId)}/send`, {
    token: secondSession.token,
    body: { to: DEMO_ADDRESS, subject, text: 'Hello from the second demo mailbox.' },
  })
}

async function assertNotInInbox(subject) {
  const { messages: inbox } = await messages(service, session, 'INBOX')
  assert.equal(inbox.some((message) => message.subject === subject), false, `${subject} reached the Inbox`)
}

describe('contacts and block list tools in the desktop window', () => {
  test('a contact is added, filtered for, edited, kept over a reload and deleted', async () => {
    await click('.tree-tool[data-tool="contacts"]')
    await present('.webmail-contacts .contact-row', 'the address book')

    await desktop.session.typeInto('.contact-form input[name="firstName"]', 'Zelda')
    await desktop.session.typeInto('.contact-form input[name="lastName"]', `Quist ${TAG}`)
    await desktop.session.typeInto('.contact-form input[name="email"]', `zelda.${TAG}@example.test`)
    await desktop.session.typeInto('.contact-form input[name="company"]', 'Hyrule GmbH')
    await click('.contact-form .contact-save')
    await waitForToast('Contact added')

    await desktop.session.typeInto('.contacts-filter', TAG)
    await waitInPage(
      `const rows = document.querySelectorAll('.webmail-contacts .contact-row')
       return rows.length === 1 && rows[0].querySelector('.contact-detail').textContent.includes('Hyrule GmbH')`,
      [],
      'the filtered row',
    )

    await click('.webmail-contacts .contact-row .contact-edit')
    await waitInPage(`return document.querySelector('.contact-form input[name="company"]').value === 'Hyrule GmbH'`, [], 'the form filled')
    await run(`const field = document.querySelector('.contact-form input[name="company"]'); field.value = ''; field.dispatchEvent(new Event('input'))`)
    await desktop.session.typeInto('.contact-form input[name="company"]', `Hyrule AG${ENTER}`)
    await waitForToast('Contact updated')

    await openTool('contacts')
    await present('.webmail-contacts .contact-row', 'the address book after the reload')
    await desktop.session.typeInto('.contacts-filter', TAG)
    await waitInPage(
      `return document.querySelector('.webmail-contacts .contact-row .contact-detail')?.textContent.includes('Hyrule AG') === true`,
      [],
      'the edited contact',
    )
    await capture('desktop-contacts-tool')

    await click('.webmail-contacts .contact-row .contact-delete')
    await present('.confirm-box [data-role="confirm"]', 'the confirmation')
    await click('.confirm-box [data-role="confirm"]')
    await waitForToast('Contact deleted')
    await present('.contacts-empty', 'the empty filtered list')
    const { contacts } = await serviceRequest(service, 'GET', `/api/mail/mailboxes/${session.mailboxId}/contacts?q=${TAG}`, { token: session.token })
    assert.deepEqual(contacts, [])
  })

  test('blocked senders and domains go to Spam until they are unblocked', async () => {
    await openTool('blocklist')
    await desktop.session.typeInto('[data-block-type="email"] .blocklist-input', `${SECOND_DEMO_ADDRESS}${ENTER}`)
    await waitForToast('Blocked')
    await blockRowShown(SECOND_DEMO_ADDRESS)

    const blocked = `While blocked ${TAG}`
    await sendFromSecond(blocked)
    await waitForMessage(service, session, 'Junk', (message) => message.subject === blocked, 'blocked message')
    await assertNotInInbox(blocked)

    await run(
      `[...document.querySelectorAll('.blocklist-row')].find((row) => row.textContent.includes(arguments[0])).querySelector('.blocklist-unblock').click()`,
      [SECOND_DEMO_ADDRESS],
    )
    await waitForToast('Unblocked')
    await blockRowShown(SECOND_DEMO_ADDRESS, false)
    const welcome = `After unblocking ${TAG}`
    await sendFromSecond(welcome)
    await waitForMessage(service, session, 'INBOX', (message) => message.subject === welcome, 'unblocked message')

    const domain = `blocked-${TAG}.example`
    await desktop.session.typeInto('[data-block-type="domain"] .blocklist-input', domain)
    await click('[data-block-type="domain"] .blocklist-add')
    await waitForToast('Domain blocked')
    await blockRowShown(`*@${domain}`)
    const subject = `From a subdomain ${TAG}`
    await deliver(service, { to: DEMO_ADDRESS, subject, from: `news@mail.${domain}` })
    await waitForMessage(service, session, 'Junk', (message) => message.subject === subject, 'subdomain message')
    await assertNotInInbox(subject)
    await capture('desktop-blocklist-tool')
  })

  test('"Block sender" in the message view puts the address into the block list', async () => {
    const sender = `pest-${TAG}@example.test`
    const subject = `Please block me ${TAG}`
    await deliver(service, { to: DEMO_ADDRESS, subject, from: sender })
    await desktop.session.navigate(`${APP}/webmail`)
    await waitInPage(
      `return [...document.querySelectorAll('.message-row')].some((row) => row.textContent.includes(arguments[0]))`,
      [subject],
      'the message in the list',
    )
    await clickWithText('.message-row', subject)
    await present('.menu-toggle', 'the message view')
    await click('.menu-toggle')
    await present('.message-menu [data-entry="block-sender"]', 'the message menu')
    await click('.message-menu [data-entry="block-sender"]')
    await waitForToast('Sender blocked')

    await openTool('blocklist')
    await blockRowShown(sender)
  })
})
