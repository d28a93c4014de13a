// The contacts and block list tools in Chromium against the local service: a contact added,
// filtered for, edited, found again after a reload and deleted after the confirmation; an
// address and a domain blocked with mail from them landing in Spam, then unblocked; and
// "Block sender" in the message view showing up in the block list.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { launchBrowser } from '../lib/browser.mjs'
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
import { startService } from '../lib/service.mjs'

const UI_TIMEOUT_MS = 20_000
const TAG = Date.now().toString(36)

let service
let session
let secondSession
let browser
let page

before(async () => {
  service = await startService()
  session = await signIn(service, DEMO_ADDRESS)
  secondSession = await signIn(service, SECOND_DEMO_ADDRESS)
  await setMailboxSettings(service, secondSession, { undoSendSeconds: 0 })
  browser = await launchBrowser({ viewport: { width: 1280, height: 900 } })
  page = browser.page
  await page.addInitScript(() => {
    if (window === window.top) localStorage.setItem('quorvel.desktopLayout', 'native')
  })
  await page.goto(`${service.baseUrl}${autologinPath(session)}`)
  await page.waitForSelector('.tree-folder[data-slug="inbox"]', { timeout: UI_TIMEOUT_MS })
})

after(async () => {
  await browser?.close()
  await service?.stop()
})

async function waitForToast(title) {
  await page.locator('.toast', { hasText: title }).last().waitFor({ timeout: UI_TIMEOUT_MS })
}

async function openTool(tool) {
  await page.goto(`${service.baseUrl}/webmail?tool=${tool}`)
  await page.locator(tool === 'contacts' ? '.webmail-contacts' : '.webmail-blocklist').waitFor({ timeout: UI_TIMEOUT_MS })
}

function contactRows() {
  return page.locator('.webmail-contacts .contact-row')
}

function blockRow(text) {
  return page.locator('.webmail-blocklist .blocklist-row', { hasText: text })
}

/** The second demo mailbox sends a message to the first through the API. */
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

describe('contacts and block list tools in Chromium', () => {
  test('a contact is added, filtered for, edited, kept over a reload and deleted', async () => {
    await page.locator('.tree-tool[data-tool="contacts"]').click()
    await contactRows().first().waitFor({ timeout: UI_TIMEOUT_MS })
    assert.ok(await page.locator('.contact-name', { hasText: 'Jürgen Müller' }).count(), 'the demo address book is listed')

    const form = page.locator('.contact-form')
    await form.locator('input[name="firstName"]').fill('Zelda')
    await form.locator('input[name="lastName"]').fill(`Quist ${TAG}`)
    await form.locator('input[name="email"]').fill(`zelda.${TAG}@example.test`)
    await form.locator('input[name="company"]').fill('Hyrule GmbH')
    await form.locator('.contact-save').click()
    await waitForToast('Contact added')

    await page.locator('.contacts-filter').fill(TAG)
    await page.waitForFunction(() => document.querySelectorAll('.webmail-contacts .contact-row').length === 1, null, { timeout: UI_TIMEOUT_MS })
    assert.equal(await contactRows().locator('.contact-detail').innerText(), `zelda.${TAG}@example.test · Hyrule GmbH`)

    await contactRows().locator('.contact-edit').click()
    assert.equal(await form.locator('.contact-form-title').innerText(), 'Edit')
    await form.locator('input[name="company"]').fill('Hyrule AG')
    await form.locator('input[name="company"]').press('Enter')
    await waitForToast('Contact updated')

    await page.reload()
    await page.locator('.webmail-contacts .contact-row').first().waitFor({ timeout: UI_TIMEOUT_MS })
    await page.locator('.contacts-filter').fill(TAG)
    await page.locator('.contact-detail', { hasText: 'Hyrule AG' }).waitFor({ timeout: UI_TIMEOUT_MS })
    await browser.screenshot('contacts-tool')

    await contactRows().locator('.contact-delete').click()
    const dialog = page.locator('.confirm-box')
    await dialog.waitFor({ timeout: UI_TIMEOUT_MS })
    assert.match(await dialog.innerText(), new RegExp(`Remove Zelda Quist ${TAG} from your contacts`))
    await dialog.locator('[data-role="confirm"]').click()
    await waitForToast('Contact deleted')
    await page.locator('.contacts-empty').waitFor({ timeout: UI_TIMEOUT_MS })

    const { contacts } = await serviceRequest(service, 'GET', `/api/mail/mailboxes/${session.mailboxId}/contacts?q=${TAG}`, { token: session.token })
    assert.deepEqual(contacts, [])
  })

  test('a blocked address sends to Spam until it is unblocked', async () => {
    await openTool('blocklist')
    const emailField = page.locator('[data-block-type="email"] .blocklist-input')
    await emailField.fill(SECOND_DEMO_ADDRESS)
    await emailField.press('Enter')
    await waitForToast('Blocked')
    await blockRow(SECOND_DEMO_ADDRESS).waitFor({ timeout: UI_TIMEOUT_MS })

    const blocked = `While blocked ${TAG}`
    await sendFromSecond(blocked)
    await waitForMessage(service, session, 'Junk', (message) => message.subject === blocked, 'blocked message')
    await assertNotInInbox(blocked)

    await blockRow(SECOND_DEMO_ADDRESS).locator('.blocklist-unblock').click()
    await waitForToast('Unblocked')
    await blockRow(SECOND_DEMO_ADDRESS).waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })

    const welcome = `After unblocking ${TAG}`
    await sendFromSecond(welcome)
    await waitForMessage(service, session, 'INBOX', (message) => message.subject === welcome, 'unblocked message')
  })

  test('a blocked domain sends its subdomains to Spam', async () => {
    await openTool('blocklist')
    const domain = `blocked-${TAG}.example`
    await page.locator('[data-block-type="domain"] .blocklist-input').fill(domain)
    await page.locator('[data-block-type="domain"] .blocklist-add').click()
    await waitForToast('Domain blocked')
    await blockRow(`*@${domain}`).waitFor({ timeout: UI_TIMEOUT_MS })

    const subject = `From a subdomain ${TAG}`
    await deliver(service, { to: DEMO_ADDRESS, subject, from: `news@mail.${domain}` })
    await waitForMessage(service, session, 'Junk', (message) => message.subject === subject, 'subdomain message')
    await assertNotInInbox(subject)
    await browser.screenshot('blocklist-tool')
  })

  test('"Block sender" in the message view puts the address into the block list', async () => {
    const sender = `pest-${TAG}@example.test`
    const subject = `Please block me ${TAG}`
    await deliver(service, { to: DEMO_ADDRESS, subject, from: sender })
    await page.goto(`${service.baseUrl}/webmail`)
    const row = page.locator('.message-row', { hasText: subject }).first()
    await row.waitFor({ timeout: UI_TIMEOUT_MS })
    await row.click()
    const toggle = page.locator('.menu-toggle').first()
    await toggle.waitFor({ timeout: UI_TIMEOUT_MS })
    await toggle.click()
    await page.locator('.message-menu [data-entry="block-sender"]').click()
    await waitForToast('Sender blocked')

    await openTool('blocklist')
    await blockRow(sender).waitFor({ timeout: UI_TIMEOUT_MS })
  })
})
