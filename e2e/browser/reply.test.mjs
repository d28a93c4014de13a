// Inline replies in Chromium against the local mail service: reply all to a message deep in a
// conversation and find the answer threaded in the second demo mailbox; forward it with its file
// and inline picture; the reply-all guard; and a hostile quote that must run and load nothing.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { launchBrowser } from '../lib/browser.mjs'
import { DEMO_ADDRESS, SECOND_DEMO_ADDRESS, autologinPath, deliverRaw, signIn } from '../lib/mailSession.mjs'
import {
  BUDGET_CSV,
  checkThreadedAnswer,
  crowdedMessage,
  deliverToDemo,
  messageDetail,
  serviceDownload,
  setMailboxSettings,
  threadedMessage,
  waitForDelivery,
  waitForMessage,
} from '../lib/replyMail.mjs'
import { startService } from '../lib/service.mjs'

const UI_TIMEOUT_MS = 20_000
const LOCAL_HOSTS = new Set(['127.0.0.1', 'localhost'])
const TAG = Date.now().toString(36)
const threaded = threadedMessage(TAG)
const crowded = crowdedMessage(TAG)
const HOSTILE_SUBJECT = `Account notice ${TAG}`

let service
let session
let secondSession
let browser
let page
const remoteRequests = []

before(async () => {
  service = await startService()
  session = await signIn(service, DEMO_ADDRESS)
  secondSession = await signIn(service, SECOND_DEMO_ADDRESS)
  await setMailboxSettings(service, session, { replyAllGuard: true })
  await deliverToDemo(service, threaded)
  await deliverToDemo(service, crowded)
  await deliverRaw(service, {
    to: DEMO_ADDRESS,
    raw: [
      'From: Account Team <security@accounts.example>',
      `To: <${DEMO_ADDRESS}>`,
      `Subject: ${HOSTILE_SUBJECT}`,
      `Date: ${new Date().toUTCString()}`,
      `Message-ID: <hostile-${TAG}@accounts.example>`,
      'MIME-Version: 1.0',
      'Content-Type: text/html; charset=utf-8',
      '',
      '<p>Check <img src="x" onerror="window.__hits++"><svg onload="window.__hits++"></svg>' +
        '<a id="js" href="javascript:window.__hits++">here</a></p>' +
        '<style>body{display:none !important}</style>' +
        '<img id="remote" src="https://tracker.example/pixel.png" width="5" height="5">',
      '',
    ].join('\r\n'),
  })

  browser = await launchBrowser({ viewport: { width: 1280, height: 900 } })
  page = browser.page
  await page.addInitScript(() => {
    window.__hits = 0
    if (window === window.top) localStorage.setItem('quorvel.desktopLayout', 'native')
  })
  await browser.context.route('**/*', (route) => {
    const url = new URL(route.request().url())
    if (LOCAL_HOSTS.has(url.hostname) || !/^https?:$/.test(url.protocol)) return route.continue()
    remoteRequests.push(url.href)
    return route.fulfill({ status: 404, body: '' })
  })
  await page.goto(`${service.baseUrl}${autologinPath(session)}`)
  await page.waitForSelector('.tree-folder[data-slug="inbox"]', { timeout: UI_TIMEOUT_MS })
})

after(async () => {
  await browser?.close()
  await service?.stop()
})

async function openConversation(subject) {
  await page.locator('.reading-pane-list').getByText(subject, { exact: false }).first().click({ timeout: UI_TIMEOUT_MS })
  await page.locator('.mail-email-view h1').filter({ hasText: subject }).first().waitFor({ timeout: UI_TIMEOUT_MS })
}

/** Opens the inline editor with one of the buttons under the message. */
async function startAnswer(label) {
  await page.locator('.thread-message .reply-actions').getByRole('button', { name: label, exact: true }).last().click()
  const editor = page.locator('.mail-reply-inline')
  await editor.waitFor({ timeout: UI_TIMEOUT_MS })
  await editor.locator('.ql-editor').waitFor()
  return editor
}

async function typeReply(editor, text) {
  await editor.locator('.ql-editor').click()
  await page.keyboard.type(text)
}

async function waitForToast(title) {
  await page.getByText(title, { exact: true }).first().waitFor({ timeout: UI_TIMEOUT_MS })
}

describe('inline reply against the local service in Chromium', () => {
  test('a reply all arrives threaded, with its subject and quote, and the Sent copy joins the conversation', async () => {
    const original = await waitForMessage(service, session, 'INBOX', (m) => m.subject === threaded.subject, 'the threaded message')
    await openConversation(threaded.subject)
    const editor = await startAnswer('Reply all')
    const chips = await editor.locator('.recipient-chip').evaluateAll((nodes) => nodes.map((node) => node.dataset.email))
    assert.deepEqual(chips, [SECOND_DEMO_ADDRESS, ...threaded.cc])
    assert.equal(await editor.locator('.reply-subject').getAttribute('placeholder'), `Re: ${threaded.subject}`)
    await browser.screenshot('reply-inline-wide')
    await page.emulateMedia({ colorScheme: 'dark' })
    await page.waitForFunction(() => document.documentElement.classList.contains('dark'))
    await browser.screenshot('reply-inline-wide-dark')
    await page.emulateMedia({ colorScheme: 'light' })
    await page.waitForFunction(() => !document.documentElement.classList.contains('dark'))

    await typeReply(editor, 'Budget is fine by me.')
    await editor.locator('.reply-send').click()
    await waitForToast('Reply sent')
    await editor.waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })

    await checkThreadedAnswer(service, { sender: session, receiver: secondSession, fixture: threaded, original })
  })

  test('a forward carries the file and the inline picture', async () => {
    await openConversation(threaded.subject)
    const editor = await startAnswer('Forward')
    assert.equal(await editor.locator('.recipient-chip').count(), 0)
    const chip = editor.locator('.reply-attachment').filter({ hasText: threaded.fileName })
    await chip.waitFor({ timeout: UI_TIMEOUT_MS })
    await page.waitForFunction(
      () => document.querySelector('.mail-reply-inline .reply-attachment')?.dataset.status === 'ready',
      null,
      { timeout: UI_TIMEOUT_MS },
    )
    // The quote shows the message's inline picture from its own data, ready to travel with it.
    await editor.locator('.reply-show-quote').click()
    await page.waitForFunction(
      () => document.querySelector('.mail-reply-inline .reply-quote-area img')?.getAttribute('src')?.startsWith('data:image/png'),
      null,
      { timeout: UI_TIMEOUT_MS },
    )
    await editor.locator('.recipient-text').fill(SECOND_DEMO_ADDRESS)
    await editor.locator('.recipient-text').press('Enter')
    await typeReply(editor, 'Forwarding the budget.')
    await editor.locator('.reply-send').click()
    await waitForToast('Reply sent')

    const subject = `Fwd: ${threaded.subject}`
    const received = await waitForDelivery(service, secondSession, 'INBOX', (m) => m.subject === subject, `"${subject}"`)
    const detail = await messageDetail(service, secondSession, received.filename ?? received.id)
    const file = detail.attachments.find((part) => part.filename === threaded.fileName)
    assert.ok(file, 'the forwarded file arrived')
    const bytes = await serviceDownload(service, secondSession, file.blobId)
    assert.deepEqual(Buffer.from(bytes), BUDGET_CSV)
    assert.match(detail.html, /<img[^>]+src="data:image\/png;base64,/)
  })

  test('a reply all to six asks first; Cancel lets Send be pressed again', async () => {
    await openConversation(crowded.subject)
    const editor = await startAnswer('Reply all')
    // More than three recipients read as one line until the field is edited.
    const summary = await editor.locator('.recipient-summary').getAttribute('title')
    assert.equal(summary.split(', ').length, crowded.recipientCount)
    await editor.locator('.reply-send').click()
    const guard = page.locator('.reply-all-guard')
    await guard.waitFor({ timeout: UI_TIMEOUT_MS })
    await guard.getByText(`This will send to ${crowded.recipientCount} recipients.`, { exact: false }).waitFor()
    assert.ok(await editor.locator('.reply-send').isDisabled())
    await guard.getByRole('button', { name: 'Cancel' }).click()
    await guard.waitFor({ state: 'detached' })
    assert.ok(await editor.locator('.reply-send').isEnabled())
    // The preview switcher of test builds floats over the window's lower right corner.
    await editor.locator('.reply-discard').dispatchEvent('click')
    await editor.waitFor({ state: 'detached' })
  })

  test('on a narrow screen the editor covers the screen with its header bar and no toolbar', async () => {
    await openConversation(crowded.subject)
    await page.setViewportSize({ width: 400, height: 780 })
    try {
      const editor = await startAnswer('Forward')
      const box = await editor.boundingBox()
      assert.deepEqual([box.x, box.y, box.width, box.height], [0, 0, 400, 780])
      assert.equal(await editor.locator('.reply-mode-name').textContent(), 'Forward')
      assert.equal(await editor.locator('.ql-toolbar').isVisible().catch(() => false), false)
      assert.ok(await editor.locator('.reply-send-header').isVisible())
      await editor.locator('.reply-more').click()
      await editor.getByRole('menuitem', { name: 'Signature' }).waitFor()
      await page.keyboard.press('Escape')
      await editor.getByRole('menuitem', { name: 'Signature' }).waitFor({ state: 'detached' })
      await browser.screenshot('reply-inline-narrow')
      await editor.getByRole('button', { name: 'Close' }).click()
      await editor.waitFor({ state: 'detached' })
    } finally {
      await page.setViewportSize({ width: 1280, height: 900 })
    }
  })

  test('a hostile quote runs nothing and loads no remote image until allowed', async () => {
    await openConversation(HOSTILE_SUBJECT)
    remoteRequests.length = 0
    const editor = await startAnswer('Reply')
    await editor.locator('.reply-show-quote').click()
    const area = editor.locator('.reply-quote-area')
    await area.waitFor()
    await page.waitForTimeout(300)
    assert.equal(await page.evaluate(() => window.__hits), 0)
    assert.deepEqual(remoteRequests, [])
    assert.equal(await area.locator('svg, style, [onerror], a[href^="javascript"]').count(), 0)
    assert.ok(await page.locator('.mail-email-view').isVisible(), 'the quote cannot hide the page')
    await editor.locator('.reply-discard').dispatchEvent('click')
  })
})
