// The keyboard in Chromium against the local mail service, keys typed for real: shortcuts turned
// on from the help dialog, folder jumps, archiving the row under the cursor and taking it back,
// selecting rows and archiving them, keys in the search field and in a confirmation that act on
// nothing, the command palette's folder jumps, a muted conversation whose reply skips the Inbox,
// and "/" in German.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { launchBrowser } from '../lib/browser.mjs'
import { DEMO_ADDRESS, autologinPath, deliver, deliverRaw, messages, serviceRequest, signIn } from '../lib/mailSession.mjs'
import { setMailboxSettings } from '../lib/replyMail.mjs'
import { startService } from '../lib/service.mjs'

const UI_TIMEOUT_MS = 20_000

let service
let session
let browser

before(async () => {
  service = await startService()
  session = await signIn(service, DEMO_ADDRESS)
  browser = await launchBrowser({ viewport: { width: 1400, height: 900 } })
  await browser.page.addInitScript(() => localStorage.setItem('quorvel.desktopLayout', 'classic'))
})

after(async () => {
  await browser?.close()
  await service?.stop()
})

const mailboxPath = () => `/api/mail/mailboxes/${encodeURIComponent(session.mailboxId)}`

/** Waits until the check holds, asking again while it does not. */
async function eventually(check, what) {
  const deadline = Date.now() + UI_TIMEOUT_MS
  for (;;) {
    if (await check()) return
    if (Date.now() > deadline) assert.fail(`never happened: ${what}`)
    await new Promise((resolve) => setTimeout(resolve, 200))
  }
}

async function holds(folder, subject) {
  const { messages: list } = await messages(service, session, folder, 1000)
  return list.find((message) => message.subject === subject)
}

async function openMail(page, query = '') {
  await page.goto(`${service.baseUrl}${autologinPath(session)}`)
  if (query) await page.goto(`${service.baseUrl}/webmail?${query}`)
  await page.waitForSelector('.message-list .message-row', { timeout: 3 * UI_TIMEOUT_MS })
  await page.waitForLoadState('networkidle')
  // Keys go to the page itself, as after a click on an empty spot.
  await page.evaluate(() => (document.activeElement instanceof HTMLElement ? document.activeElement.blur() : undefined))
}

function rowOf(page, subject) {
  return page.locator('.message-row', { hasText: subject }).first()
}

/** The subject of the row under the keyboard cursor, as the service knows it. */
async function cursorSubject(page) {
  const id = await page.locator('.message-row.is-active').first().getAttribute('data-message-id')
  const { messages: list } = await messages(service, session, 'INBOX', 1000)
  return list.find((message) => message.filename === id || message.id === id)?.subject
}

describe('keyboard shortcuts', () => {
  test('Shift-? opens the help while shortcuts are off, and "Turn on" saves the setting', async () => {
    const { page } = browser
    await openMail(page)
    await page.keyboard.press('Shift+Slash')
    await page.locator('.kbd-help').waitFor({ timeout: UI_TIMEOUT_MS })
    assert.equal(await page.locator('.kbd-help-section').count(), 4)
    await page.click('.kbd-help-turn-on')
    await page.locator('.kbd-help-off').waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })
    await eventually(async () => {
      const answer = await serviceRequest(service, 'GET', `${mailboxPath()}/settings`, { token: session.token })
      return JSON.stringify(answer).includes('"keyboardShortcutsEnabled":true')
    }, 'the setting saved on the service')
    await page.click('.kbd-help-done')
    await page.locator('.kbd-help').waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })
  })

  test('"g" "t" opens Sent and "g" "i" the Inbox', async () => {
    const { page } = browser
    await deliver(service, { to: DEMO_ADDRESS, subject: 'Jump sent marker', folder: 'Sent' })
    await deliver(service, { to: DEMO_ADDRESS, subject: 'Jump inbox marker' })
    await openMail(page)
    await page.keyboard.press('g')
    await page.keyboard.press('t')
    await rowOf(page, 'Jump sent marker').waitFor({ timeout: UI_TIMEOUT_MS })
    assert.match(page.url(), /folder=sent/)
    await page.keyboard.press('g')
    await page.keyboard.press('i')
    await rowOf(page, 'Jump inbox marker').waitFor({ timeout: UI_TIMEOUT_MS })
    assert.doesNotMatch(page.url(), /folder=/)
  })

  test('"j", "j", "e" archives the second row on the service and "z" brings it back', async () => {
    const { page } = browser
    for (const subject of ['Cursor row one', 'Cursor row two', 'Cursor row three']) await deliver(service, { to: DEMO_ADDRESS, subject })
    await openMail(page)
    await page.keyboard.press('j')
    await page.keyboard.press('j')
    const subject = await cursorSubject(page)
    assert.ok(subject, 'a row under the cursor')
    await page.keyboard.press('e')
    await eventually(async () => Boolean(await holds('Archive', subject)), `${subject} in Archive`)
    await page.locator('.toast', { hasText: 'Archived' }).first().waitFor({ timeout: UI_TIMEOUT_MS })
    await page.keyboard.press('z')
    await eventually(async () => Boolean(await holds('INBOX', subject)), `${subject} back in the Inbox`)
  })

  test('"x" on two rows, then "e", archives both', async () => {
    const { page } = browser
    await openMail(page)
    await page.keyboard.press('j')
    const first = await cursorSubject(page)
    await page.keyboard.press('x')
    await page.keyboard.press('j')
    const second = await cursorSubject(page)
    await page.keyboard.press('x')
    assert.equal(await page.locator('.message-row.is-selected').count(), 2)
    await page.keyboard.press('e')
    for (const subject of [first, second]) {
      await eventually(async () => Boolean(await holds('Archive', subject)), `${subject} in Archive`)
    }
  })

  test('typing in the search field triggers nothing', async () => {
    const { page } = browser
    await openMail(page)
    const before = (await messages(service, session, 'INBOX', 1000)).messages.length
    await page.locator('[data-search-input]').first().click()
    await page.keyboard.type('jjex#')
    assert.equal(await page.locator('[data-search-input]').first().inputValue(), 'jjex#')
    assert.equal(await page.locator('.kbd-help').count(), 0)
    assert.equal((await messages(service, session, 'INBOX', 1000)).messages.length, before)
  })

  test('"e" pressed in the "Empty Trash?" confirmation archives nothing', async () => {
    const { page } = browser
    await deliver(service, { to: DEMO_ADDRESS, subject: 'Trashed keys letter', folder: 'Trash' })
    await openMail(page, 'folder=trash')
    await rowOf(page, 'Trashed keys letter').click()
    await page.locator('.folder-banner button').click()
    const dialog = page.locator('[role="alertdialog"]')
    await dialog.waitFor({ timeout: UI_TIMEOUT_MS })
    await page.keyboard.press('e')
    // Nor from the page behind it, with the focus gone from the dialog.
    await page.evaluate(() => (document.activeElement instanceof HTMLElement ? document.activeElement.blur() : undefined))
    await page.keyboard.press('e')
    await dialog.locator('[data-role="cancel"]').click()
    await dialog.waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })
    assert.equal(await page.locator('.toast', { hasText: 'Archived' }).count(), 0)
    assert.ok(await holds('Trash', 'Trashed keys letter'))
    assert.equal(await holds('Archive', 'Trashed keys letter'), undefined)
  })

  test('Control-K, "gti", Enter opens the Inbox', async () => {
    const { page } = browser
    await openMail(page, 'folder=sent')
    await page.keyboard.press('Control+k')
    const field = page.locator('#quorvel-cmd-palette-input')
    await field.waitFor({ timeout: UI_TIMEOUT_MS })
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'quorvel-cmd-palette-input')
    await page.keyboard.type('gti')
    assert.equal(await page.locator('.cmd-palette-item[aria-selected="true"]').getAttribute('data-command-id'), 'go-inbox')
    await page.keyboard.press('Enter')
    await field.waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })
    await eventually(() => !page.url().includes('folder='), 'the Inbox in the address')
    await rowOf(page, 'Jump inbox marker').waitFor({ timeout: UI_TIMEOUT_MS })
  })

  test('"Go to Important" lists what is:important finds', async () => {
    const { page } = browser
    const { id } = await deliver(service, { to: DEMO_ADDRESS, subject: 'Important keys letter' })
    await serviceRequest(service, 'POST', `${mailboxPath()}/messages/${encodeURIComponent(id)}/labels`, {
      token: session.token,
      body: { slug: 'important' },
    })
    await openMail(page)
    await page.keyboard.press('Control+k')
    await page.keyboard.type('Go to Important')
    await page.keyboard.press('Enter')
    await rowOf(page, 'Important keys letter').waitFor({ timeout: UI_TIMEOUT_MS })
    const found = await serviceRequest(service, 'POST', `${mailboxPath()}/search`, {
      token: session.token,
      body: { q: 'is:important', folder: 'anywhere' },
    })
    const importantSubjects = new Set(
      (found.messages ?? found.data?.messages ?? []).filter((m) => !['Trash', 'Junk'].includes(m.folder)).map((m) => m.subject),
    )
    const shown = await page.locator('.message-row').evaluateAll((rows) => rows.map((row) => row.textContent ?? ''))
    assert.ok(shown.length > 0)
    for (const text of shown) assert.ok([...importantSubjects].some((subject) => text.includes(subject)), `${text} is important`)
  })

  test('"m" mutes a conversation and its next reply lands in Archive', async () => {
    const { page } = browser
    const raw = (subject, id, inReplyTo) =>
      [
        'From: Noisy <noisy@example.test>',
        `To: <${DEMO_ADDRESS}>`,
        `Subject: ${subject}`,
        `Date: ${new Date().toUTCString()}`,
        `Message-ID: <${id}>`,
        ...(inReplyTo ? [`In-Reply-To: <${inReplyTo}>`] : []),
        'Content-Type: text/plain; charset=utf-8',
        '',
        'Noise.',
        '',
      ].join('\r\n')
    await deliverRaw(service, { to: DEMO_ADDRESS, raw: raw('Muted keys thread', 'muted-keys-1@example.test') })
    await openMail(page)
    await rowOf(page, 'Muted keys thread').click()
    await page.keyboard.press('m')
    await eventually(async () => (await holds('Archive', 'Muted keys thread'))?.labelSlugs?.includes('muted'), 'the muted conversation archived')
    await deliverRaw(service, { to: DEMO_ADDRESS, raw: raw('Re: Muted keys thread', 'muted-keys-2@example.test', 'muted-keys-1@example.test') })
    assert.ok(await holds('Archive', 'Re: Muted keys thread'))
    assert.equal(await holds('INBOX', 'Re: Muted keys thread'), undefined)
  })

  test('in German "/" focuses the search field', async () => {
    const { page } = browser
    await setMailboxSettings(service, session, { language: 'de' })
    try {
      await openMail(page)
      await page.locator('html[lang="de"]').waitFor({ timeout: UI_TIMEOUT_MS }).catch(() => undefined)
      await page.keyboard.press('/')
      await eventually(() => page.evaluate(() => document.activeElement?.hasAttribute('data-search-input') ?? false), 'the search field focused')
    } finally {
      await setMailboxSettings(service, session, { language: 'en' })
    }
  })
})
