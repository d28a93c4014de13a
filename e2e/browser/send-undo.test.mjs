// Writing to a correspondent picked from the suggestions, sending with Undo, and compose
// windows that outlive a reload but not a sign-out, in Chromium against the local service.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { launchBrowser } from '../lib/browser.mjs'
import { DEMO_ADDRESS, SECOND_DEMO_ADDRESS, autologinPath, deliver, messages, signIn } from '../lib/mailSession.mjs'
import { advanceClock, setMailboxSettings, waitForDelivery, waitForMessage } from '../lib/replyMail.mjs'
import { startService } from '../lib/service.mjs'

const UI_TIMEOUT_MS = 20_000
const TAG = Date.now().toString(36)
/** Long enough to press Undo on a busy machine; the service clock is moved on explicitly. */
const HOLD_SECONDS = 90

let service
let session
let secondSession
let browser
let page

before(async () => {
  service = await startService()
  session = await signIn(service, DEMO_ADDRESS)
  secondSession = await signIn(service, SECOND_DEMO_ADDRESS)
  await setMailboxSettings(service, session, { undoSendSeconds: HOLD_SECONDS })
  // A message from the second mailbox makes it a correspondent of the first.
  await deliver(service, { to: DEMO_ADDRESS, from: SECOND_DEMO_ADDRESS, subject: `Hello from demo2 ${TAG}` })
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

async function openCompose() {
  await page.locator('.tree-compose').click()
  const window = page.locator('.mail-compose').last()
  await window.locator('.ql-editor').waitFor({ timeout: UI_TIMEOUT_MS })
  return window
}

async function waitForToast(title) {
  await page.getByText(title, { exact: true }).first().waitFor({ timeout: UI_TIMEOUT_MS })
}

function storedWindows() {
  return page.evaluate(() => JSON.parse(localStorage.getItem('compose_windows_v1') ?? 'null'))
}

describe('recipients, sending with undo and the compose window stack in Chromium', () => {
  test('a correspondent picked from the suggestions; Undo brings the message back and nothing is delivered', async () => {
    const subject = `Undo me ${TAG}`
    const window = await openCompose()
    const to = window.locator('.compose-to .recipient-text')
    await to.fill('demo2')
    const option = window.locator(`.compose-to [role="option"][data-email="${SECOND_DEMO_ADDRESS}"]`)
    await option.waitFor({ timeout: UI_TIMEOUT_MS })
    assert.equal(await to.getAttribute('aria-expanded'), 'true')
    await option.click()
    await window.locator(`.compose-to .recipient-chip[data-email="${SECOND_DEMO_ADDRESS}"]`).waitFor()
    assert.equal(await to.inputValue(), '')
    await window.locator('.compose-subject').fill(subject)
    await window.locator('.ql-editor').click()
    await page.keyboard.type('Tom & Jerry say hi.')
    await window.locator('.compose-send').click()

    const notice = page.locator('.undo-send-notice[data-state="pending"]')
    await notice.waitFor({ timeout: UI_TIMEOUT_MS })
    assert.equal(await notice.locator('.undo-send-text').textContent(), `Message sent to ${SECOND_DEMO_ADDRESS}.`)
    await page.locator('.mail-compose').waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })
    await browser.screenshot('send-undo-notice')
    await notice.locator('.undo-send-undo').click()
    await waitForToast('Sending canceled')
    await page.locator('.undo-send-notice[data-state="canceled"]').waitFor({ timeout: UI_TIMEOUT_MS })

    const reopened = page.locator('.mail-compose')
    await reopened.waitFor({ timeout: UI_TIMEOUT_MS })
    assert.equal(await reopened.locator('.compose-subject').inputValue(), subject)
    await reopened.locator(`.compose-to .recipient-chip[data-email="${SECOND_DEMO_ADDRESS}"]`).waitFor()
    assert.match(await reopened.locator('.ql-editor').textContent(), /Tom & Jerry say hi\./)
    assert.ok(await reopened.locator('.compose-save').isEnabled(), 'the message brought back counts as unsaved')

    await advanceClock(service, HOLD_SECONDS * 2)
    const { messages: inbox } = await messages(service, secondSession, 'INBOX')
    assert.equal(inbox.filter((m) => m.subject === subject).length, 0)
  })

  test('sent again, it arrives after the hold and is in Sent', async () => {
    const subject = `Undo me ${TAG}`
    const window = page.locator('.mail-compose')
    await window.locator('.compose-send').click()
    await page.locator('.undo-send-notice[data-state="pending"]').waitFor({ timeout: UI_TIMEOUT_MS })
    await window.waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })

    const received = await waitForDelivery(service, secondSession, 'INBOX', (m) => m.subject === subject, `"${subject}"`)
    assert.ok(received)
    await waitForMessage(service, session, 'Sent', (m) => m.subject === subject, `"${subject}" in Sent`)
    const { messages: drafts } = await messages(service, session, 'Drafts')
    assert.equal(drafts.filter((m) => m.subject === subject).length, 0, 'the kept draft went with the send')
    // The notice counts the hold on the page's own clock; once the service has released the
    // message, Undo can no longer stop it.
    await page.locator('.undo-send-notice[data-state="pending"] .undo-send-undo').click()
    await waitForToast('Undo failed')
    assert.equal(await page.locator('.mail-compose').count(), 0)
  })

  test('an open window survives a reload unchanged and clean', async () => {
    const subject = `Survivor ${TAG}`
    const window = await openCompose()
    await window.locator('.compose-to .recipient-text').fill(`Pat <pat@example.test>, ${SECOND_DEMO_ADDRESS}`)
    await window.locator('.compose-to .recipient-text').press('Enter')
    await window.locator('.compose-subject').fill(subject)
    await window.locator('.ql-editor').click()
    await page.keyboard.type('Kept across restarts.')
    await page.waitForFunction(
      (expected) => JSON.parse(localStorage.getItem('compose_windows_v1') ?? '[]').some(
        (record) => record.context.initialSubject === expected && /Kept across restarts/.test(record.context.initialBody ?? ''),
      ),
      subject,
      { timeout: UI_TIMEOUT_MS },
    )

    await page.reload()
    const restored = page.locator('.mail-compose')
    await restored.locator('.ql-editor').getByText('Kept across restarts.').waitFor({ timeout: UI_TIMEOUT_MS })
    assert.equal(await restored.locator('.compose-subject').inputValue(), subject)
    const chips = await restored.locator('.compose-to .recipient-chip').evaluateAll((nodes) => nodes.map((node) => node.dataset.email))
    assert.deepEqual(chips, ['pat@example.test', SECOND_DEMO_ADDRESS])
    assert.ok(await restored.locator('.compose-save').isDisabled(), 'a restored window counts as unchanged')
    assert.equal((await storedWindows()).length, 1)
  })

  test('signing out closes every window and forgets them', async () => {
    await page.locator('button[aria-label="Account menu"]').click()
    await Promise.all([page.waitForURL(/\/webmail\/login/, { timeout: UI_TIMEOUT_MS }), page.locator('[data-action="sign-out"]').click()])
    assert.equal(await page.locator('.mail-compose').count(), 0)
    assert.equal(await storedWindows(), null)
  })
})
