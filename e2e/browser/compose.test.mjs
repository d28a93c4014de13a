// The compose window in Chromium against the local mail service: a new message with a picture
// and files where the dangerous one stays behind, plain text with a read receipt, the question
// about a missing subject, the daily send limit, and how the window sits on wide and narrow screens.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { launchBrowser } from '../lib/browser.mjs'
import { DEMO_ADDRESS, SECOND_DEMO_ADDRESS, autologinPath, serviceRequest, signIn } from '../lib/mailSession.mjs'
import { LOGO_PNG, header, messageDetail, rawMessage, waitForDelivery } from '../lib/replyMail.mjs'
import { startService } from '../lib/service.mjs'

const UI_TIMEOUT_MS = 20_000
const TAG = Date.now().toString(36)
const PDF = Buffer.from('%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n')

let service
let session
let secondSession
let browser
let page

before(async () => {
  service = await startService()
  session = await signIn(service, DEMO_ADDRESS)
  secondSession = await signIn(service, SECOND_DEMO_ADDRESS)
  browser = await launchBrowser({ viewport: { width: 1280, height: 900 } })
  page = browser.page
  await page.addInitScript(() => {
    if (window === window.top) localStorage.setItem('quorvel.desktopLayout', 'native')
  })
  await page.goto(`${service.baseUrl}${autologinPath(session)}`)
  await page.waitForSelector('.tree-folder[data-slug="inbox"]', { timeout: UI_TIMEOUT_MS })
  // The browser build's preview switcher floats over the bottom-right corner where the
  // windows keep Save and Discard; it is not what these tests look at.
  await page.addStyleTag({ content: '[data-testid="preview-switcher"] { display: none !important; }' })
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

async function addRecipient(window, address) {
  const field = window.locator('.compose-to .recipient-text')
  await field.fill(address)
  await field.press('Enter')
}

async function waitForToast(title) {
  await page.getByText(title, { exact: true }).first().waitFor({ timeout: UI_TIMEOUT_MS })
}

/** Chooses files through the chooser a button opens. */
async function chooseFiles(button, files) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser', { timeout: UI_TIMEOUT_MS }), button.click()])
  await chooser.setFiles(files)
}

async function setDailyLimit(emailsPerDay) {
  await serviceRequest(service, 'POST', '/__test/limits', { body: { address: DEMO_ADDRESS, emailsPerDay } })
}

describe('compose window against the local service in Chromium', () => {
  test('a message with a picture, a PDF and a blocked .exe arrives with the picture inside and the PDF only', async () => {
    const subject = `Trip report ${TAG}`
    const window = await openCompose()
    assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('recipient-text')), true)
    await addRecipient(window, SECOND_DEMO_ADDRESS)
    await window.locator('.compose-subject').fill(subject)
    await window.locator('.ql-editor').click()
    await page.keyboard.type('Here is the map: ')
    await chooseFiles(window.locator('.ql-toolbar .ql-image'), [{ name: 'map.png', mimeType: 'image/png', buffer: LOGO_PNG }])
    await window.locator('.ql-editor img[src^="data:image/png"]').waitFor({ timeout: UI_TIMEOUT_MS })

    await chooseFiles(window.locator('.compose-attach'), [
      { name: 'setup.exe', mimeType: 'application/x-msdownload', buffer: Buffer.from('MZ') },
      { name: 'report.pdf', mimeType: 'application/pdf', buffer: PDF },
    ])
    const blocked = window.locator('.compose-attachment[data-status="blocked"]')
    await blocked.waitFor({ timeout: UI_TIMEOUT_MS })
    assert.match(await blocked.textContent(), /setup\.exe.*Blocked for security reasons!/)
    await window.locator('.compose-attachment[data-status="ready"]').filter({ hasText: 'report.pdf' }).waitFor({ timeout: UI_TIMEOUT_MS })
    await browser.screenshot('compose-window')

    await window.locator('.compose-send').click()
    await waitForToast('Email sent')
    await page.locator('.mail-compose').waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })

    const received = await waitForDelivery(service, secondSession, 'INBOX', (m) => m.subject === subject, `"${subject}"`)
    const id = received.filename ?? received.id
    const raw = await rawMessage(service, secondSession, id)
    assert.match(raw, /filename="?report\.pdf/)
    assert.match(raw, /application\/pdf/)
    assert.doesNotMatch(raw, /setup\.exe/)
    assert.equal(header(raw, 'Disposition-Notification-To'), '')
    const detail = await messageDetail(service, secondSession, id)
    assert.match(detail.html, /<img[^>]+src="data:image\/png;base64,/)
    assert.deepEqual(detail.attachments.map((part) => part.filename), ['report.pdf'])
  })

  test('a saved draft reopens from Drafts with its formatting and is sent from there', async () => {
    const subject = `Draft plan ${TAG}`
    const window = await openCompose()
    await addRecipient(window, SECOND_DEMO_ADDRESS)
    await window.locator('.compose-subject').fill(subject)
    await window.locator('.ql-editor').click()
    await page.keyboard.type('Bring ')
    await page.keyboard.press('Control+b')
    await page.keyboard.type('boots')
    assert.ok(await window.locator('.compose-save').isEnabled())
    await window.locator('.compose-save').click()
    await waitForToast('Draft saved')
    assert.ok(await window.locator('.compose-save').isDisabled())
    await window.locator('.compose-close').click()
    await page.locator('.mail-compose').waitFor({ state: 'detached' })

    await page.locator('.tree-folder[data-slug="drafts"]').click()
    await page.locator('.reading-pane-list').getByText(subject).first().click({ timeout: UI_TIMEOUT_MS })
    const reopened = page.locator('.mail-compose')
    await reopened.locator('.ql-editor strong').getByText('boots').waitFor({ timeout: UI_TIMEOUT_MS })
    assert.equal(await reopened.locator('.compose-subject').inputValue(), subject)
    assert.equal(await reopened.locator('.compose-discard').getAttribute('title'), 'Delete draft')
    assert.ok(await reopened.locator('.compose-save').isDisabled(), 'a reopened draft counts as unchanged')
    await reopened.locator('.compose-send').click()
    await waitForToast('Email sent')
    await reopened.waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })

    const received = await waitForDelivery(service, secondSession, 'INBOX', (m) => m.subject === subject, `"${subject}"`)
    const detail = await messageDetail(service, secondSession, received.filename ?? received.id)
    assert.match(detail.html, /Bring <strong>boots<\/strong>/)
    await page.locator('.tree-folder[data-slug="inbox"]').click()
  })

  test('plain-text mode with a read receipt sends text only and asks for the receipt', async () => {
    const subject = `Plain note ${TAG}`
    const window = await openCompose()
    await addRecipient(window, SECOND_DEMO_ADDRESS)
    await window.locator('.compose-subject').fill(subject)
    await window.locator('.ql-editor').click()
    await page.keyboard.type('Only words here.')
    await window.locator('.compose-more').click()
    await window.locator('.option-read-receipt').click()
    await window.locator('.option-plain-text').click()
    assert.equal(await window.locator('.option-plain-text').getAttribute('aria-checked'), 'true')
    await window.locator('.compose-subject').click()
    await window.locator('.compose-options').waitFor({ state: 'detached' })
    await window.locator('.compose-send').click()
    await waitForToast('Email sent')

    const received = await waitForDelivery(service, secondSession, 'INBOX', (m) => m.subject === subject, `"${subject}"`)
    const raw = await rawMessage(service, secondSession, received.filename ?? received.id)
    assert.ok(header(raw, 'Disposition-Notification-To').includes(DEMO_ADDRESS))
    assert.doesNotMatch(raw, /text\/html/i)
    assert.match(raw, /Only words here\./)
  })

  test('a message without a subject asks first; Edit subject goes back', async () => {
    const window = await openCompose()
    await addRecipient(window, SECOND_DEMO_ADDRESS)
    assert.equal(await window.locator('.compose-title').textContent(), 'New message')
    await window.locator('.compose-send').click()
    const dialog = page.locator('.no-subject-dialog')
    await dialog.getByText('Send without a subject?').waitFor({ timeout: UI_TIMEOUT_MS })
    await dialog.getByRole('button', { name: 'Edit subject' }).click()
    await dialog.waitFor({ state: 'detached' })
    assert.ok(await window.locator('.compose-send').isEnabled())
    await window.locator('.compose-close').click()
    await page.locator('.mail-compose').waitFor({ state: 'detached' })
  })

  test('the daily send limit shows in the footer and blocks Send when reached', async () => {
    const { emailsSentToday } = await serviceRequest(
      service,
      'GET',
      `/api/mail/mailboxes/${encodeURIComponent(session.mailboxId)}/quota`,
      { token: session.token },
    )
    assert.ok(emailsSentToday >= 2)
    await setDailyLimit(emailsSentToday + 1)
    let window = await openCompose()
    await window.locator('.compose-send-limit').getByText(`${emailsSentToday}/${emailsSentToday + 1} sends today`).waitFor({ timeout: UI_TIMEOUT_MS })
    assert.ok(await window.locator('.compose-send').isEnabled())
    await window.locator('.compose-close').click()

    await setDailyLimit(emailsSentToday)
    window = await openCompose()
    const reached = `Daily send limit reached (${emailsSentToday}/${emailsSentToday})`
    await window.locator('.compose-send-limit').getByText(reached).waitFor({ timeout: UI_TIMEOUT_MS })
    assert.ok(await window.locator('.compose-send').isDisabled())
    await window.locator('.compose-close').click()
    await setDailyLimit(null)
  })

  test('minimise, full screen and a narrow screen', async () => {
    const window = await openCompose()
    await window.locator('.compose-subject').fill(`Layout ${TAG}`)
    let box = await window.boundingBox()
    assert.equal(box.width, 620)
    assert.equal(Math.round(box.x + box.width), 1280 - 24)
    assert.equal(Math.round(box.y + box.height), 900)

    await window.locator('.compose-minimize').click()
    await page.waitForFunction(() => document.querySelector('.mail-compose')?.dataset.minimized === 'true')
    box = await window.boundingBox()
    assert.deepEqual([box.width, box.height], [300, 44])
    await window.locator('.compose-title').click()
    await page.waitForFunction(() => document.querySelector('.mail-compose')?.dataset.minimized === 'false')

    await window.locator('.compose-fullscreen').click()
    await page.waitForFunction(() => document.querySelector('.mail-compose')?.dataset.maximized === 'true')
    box = await window.boundingBox()
    assert.deepEqual([box.x, box.y, box.width, box.height], [16, 16, 1280 - 32, 900 - 32])
    assert.equal(await window.locator('.compose-fullscreen').getAttribute('title'), 'Exit full screen')
    await window.locator('.compose-fullscreen').click()

    await page.setViewportSize({ width: 600, height: 800 })
    try {
      await page.waitForFunction(() => document.querySelector('.mail-compose')?.getBoundingClientRect().width === 600)
      box = await window.boundingBox()
      assert.deepEqual([box.x, box.y, box.width, box.height], [0, 0, 600, 800])
      assert.equal(await window.locator('.ql-toolbar').isVisible(), false)
      assert.equal(await window.locator('.compose-minimize').count(), 0)
      assert.equal(await window.locator('.compose-fullscreen').count(), 0)
      await browser.screenshot('compose-window-narrow')
    } finally {
      await page.setViewportSize({ width: 1280, height: 900 })
    }
    await window.locator('.compose-close').click()
    await page.locator('.mail-compose').waitFor({ state: 'detached' })
  })
})
