// Acting on mail in Chromium against the local mail service, with its fault and clock
// controls: a bulk archive where some moves fail, a quick delete undone, a star variant that
// survives a reload, snoozing for "Someday" and bringing it back, a snooze woken by the
// service's clock, a Trash search result deleted only after asking, a label the service
// refuses to create, emptying a Trash of 1,500, and archiving a conversation the user
// answered, whose reply stays in Sent.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { launchBrowser } from '../lib/browser.mjs'
import {
  DEMO_ADDRESS,
  addFault,
  autologinPath,
  clearFaults,
  deliver,
  messages,
  serviceRequest,
  signIn,
} from '../lib/mailSession.mjs'
import { startService } from '../lib/service.mjs'

const UI_TIMEOUT_MS = 20_000

let service
let session

before(async () => {
  service = await startService()
  session = await signIn(service, DEMO_ADDRESS)
})

after(async () => {
  await service?.stop()
})

const mailboxPath = () => `/api/mail/mailboxes/${encodeURIComponent(session.mailboxId)}`

/** Waits until the service agrees, asking again while it does not. */
async function eventually(check, what) {
  const deadline = Date.now() + UI_TIMEOUT_MS
  for (;;) {
    if (await check()) return
    if (Date.now() > deadline) assert.fail(`the service never agreed: ${what}`)
    await new Promise((resolve) => setTimeout(resolve, 200))
  }
}

async function holds(folder, subject) {
  const { messages: list } = await messages(service, session, folder, 1000)
  return list.find((message) => message.subject === subject)
}

async function openInbox(page) {
  await page.goto(`${service.baseUrl}${autologinPath(session)}`)
  // The first start of the interface on a busy machine takes a while.
  await page.waitForSelector('.message-list .message-row', { timeout: 3 * UI_TIMEOUT_MS })
  await page.waitForLoadState('networkidle')
}

/** Opens a folder of the signed-in session by its address. */
async function openFolder(page, slug) {
  await page.goto(`${service.baseUrl}/webmail?folder=${slug}`)
  await page.waitForSelector('.message-list .message-row', { timeout: UI_TIMEOUT_MS })
  await page.waitForLoadState('networkidle')
}

function rowOf(page, subject) {
  return page.locator('.message-row', { hasText: subject }).first()
}

function toast(page, title) {
  return page.locator('.toast', { hasText: title }).first()
}

/** Hovers a standard row and clicks one of its hover actions. */
async function hoverAction(page, subject, action) {
  const row = rowOf(page, subject)
  await row.hover()
  await row.locator(`[data-action="${action}"]`).click()
}

describe('acting on mail in the table', () => {
  let browser

  before(async () => {
    browser = await launchBrowser({ viewport: { width: 1400, height: 900 } })
    await browser.page.addInitScript(() => localStorage.setItem('quorvel.desktopLayout', 'classic'))
  })
  after(async () => {
    await browser?.close()
  })

  test('a bulk archive of 5 where 2 moves fail says "Archived 3 of 5" and the 2 come back', async () => {
    const { page } = browser
    const batch = []
    for (let n = 1; n <= 5; n++) {
      const subject = `Batch archive ${n}`
      const { id } = await deliver(service, { to: DEMO_ADDRESS, subject, from: `batch${n}@example.test` })
      batch.push({ id, subject })
    }
    await openInbox(page)
    const failing = [batch[1], batch[3]]
    for (const { id } of failing) {
      await addFault(service, { method: 'PUT', pathPrefix: `${mailboxPath()}/messages/${encodeURIComponent(id)}/move`, status: 503 })
    }
    try {
      for (const { subject } of batch) await rowOf(page, subject).locator('.row-checkbox').click()
      await page.click('[data-bulk="archive"]')
      await toast(page, 'Archived 3 of 5').waitFor({ timeout: UI_TIMEOUT_MS })
      assert.match(await toast(page, 'Archived 3 of 5').textContent(), /2 couldn't be archived/)
      for (const { subject } of failing) await rowOf(page, subject).waitFor({ timeout: UI_TIMEOUT_MS })
    } finally {
      await clearFaults(service)
    }
    for (const { subject } of batch) {
      const kept = failing.some((entry) => entry.subject === subject)
      assert.equal(Boolean(await holds(kept ? 'INBOX' : 'Archive', subject)), true, `${subject} where it belongs`)
    }
  })

  test('"Red star" from the palette survives a reload', async () => {
    const { page } = browser
    const subject = 'Star me red'
    await deliver(service, { to: DEMO_ADDRESS, subject })
    await openInbox(page)
    await rowOf(page, subject).locator('.star-button').click({ button: 'right' })
    await page.click('[role="menuitemradio"][data-variant="red-star"]')
    await eventually(async () => (await holds('INBOX', subject))?.starVariant === 'red-star', 'red star saved')
    await page.reload()
    await rowOf(page, subject).waitFor({ timeout: UI_TIMEOUT_MS })
    await page.waitForFunction(
      (text) => [...document.querySelectorAll('.message-row')].some((row) => row.textContent.includes(text) && row.querySelector('.star-button[data-variant="red-star"]')),
      subject,
      { timeout: UI_TIMEOUT_MS },
    )
  })

  test('deleting a Trash message found by search asks first and then deletes it for good', async () => {
    const { page } = browser
    const subject = 'Needle in the trash'
    await deliver(service, { to: DEMO_ADDRESS, subject, folder: 'Trash' })
    await openInbox(page)
    await page.fill('.list-search [data-search-input]', 'needle')
    await rowOf(page, subject).waitFor({ timeout: UI_TIMEOUT_MS })
    await rowOf(page, subject).locator('.row-checkbox').click()
    await page.click('[data-bulk="delete"]')
    const dialog = page.locator('.confirm-box')
    await dialog.waitFor({ timeout: UI_TIMEOUT_MS })
    assert.match(await dialog.textContent(), /Delete permanently\?/)
    assert.ok(await holds('Trash', subject), 'nothing is deleted before the answer')
    await dialog.locator('[data-role="confirm"]').click()
    await eventually(async () => !(await holds('Trash', subject)), 'the Trash message is gone')
  })
})

describe('acting on a whole folder and a whole conversation', () => {
  let browser

  before(async () => {
    browser = await launchBrowser({ viewport: { width: 1400, height: 900 } })
    await browser.page.addInitScript(() => localStorage.setItem('quorvel.desktopLayout', 'classic'))
  })
  after(async () => {
    await browser?.close()
  })

  async function trashTotal() {
    const answer = await serviceRequest(service, 'GET', `${mailboxPath()}/messages?folder=Trash&page=1&perPage=1`, { token: session.token })
    return Number(answer.pagination?.total ?? answer.messages?.length ?? 0)
  }

  async function emptyTrash(page) {
    await page.locator('.folder-banner button').click()
    const dialog = page.locator('.confirm-box')
    await dialog.waitFor({ timeout: UI_TIMEOUT_MS })
    await dialog.locator('[data-role="confirm"]').click()
  }

  test('Empty Trash holding 1,500 deletes a thousand, says so, and the second run empties it', async () => {
    const { page } = browser
    const start = await trashTotal()
    const raw = (n) =>
      [`From: Old <old${n}@trash.test>`, `To: ${DEMO_ADDRESS}`, `Subject: Trashed ${n}`, `Date: ${new Date().toUTCString()}`, `Message-ID: <trash-${n}@trash.test>`, '', 'Gone.', ''].join('\r\n')
    for (let n = 0; n < 1500 - start; n += 50) {
      await Promise.all(
        Array.from({ length: Math.min(50, 1500 - start - n) }, (_, k) =>
          serviceRequest(service, 'POST', '/__test/deliver', { body: { to: DEMO_ADDRESS, raw: raw(n + k), folder: 'Trash' } }),
        ),
      )
    }
    assert.equal(await trashTotal(), 1500)
    await openInbox(page)
    await openFolder(page, 'trash')
    await emptyTrash(page)
    await toast(page, 'Deleted 1000 of 1500').waitFor({ timeout: 10 * UI_TIMEOUT_MS })
    assert.match(await toast(page, 'Deleted 1000 of 1500').textContent(), /Empty Trash again to delete the rest/)
    assert.equal(await trashTotal(), 500)

    await page.locator('.message-list .message-row').first().waitFor({ timeout: UI_TIMEOUT_MS })
    await emptyTrash(page)
    await toast(page, 'Trash emptied').waitFor({ timeout: 10 * UI_TIMEOUT_MS })
    assert.match(await toast(page, 'Trash emptied').textContent(), /500 emails permanently deleted/)
    assert.equal(await trashTotal(), 0)
  })

  test('archiving a three-message conversation with an own reply files the two received in Archive and leaves the reply in Sent', async () => {
    const { page } = browser
    const subject = `Three of us ${Date.now().toString(36)}`
    const root = `<root-${subject.replace(/\W/g, '')}@thread.test>`
    const mail = (from, to, messageId, refs, body) =>
      [`From: ${from}`, `To: ${to}`, `Subject: ${refs ? 'Re: ' : ''}${subject}`, `Date: ${new Date().toUTCString()}`, `Message-ID: ${messageId}`, ...(refs ? [`In-Reply-To: ${refs.split(' ').pop()}`, `References: ${refs}`] : []), '', body, ''].join('\r\n')
    const reply = `<own-${Date.now()}@quorvel.test>`
    await serviceRequest(service, 'POST', '/__test/deliver', { body: { to: DEMO_ADDRESS, raw: mail('Kim <kim@thread.test>', DEMO_ADDRESS, root, '', 'First.') } })
    await serviceRequest(service, 'POST', '/__test/deliver', { body: { to: DEMO_ADDRESS, folder: 'Sent', raw: mail(`Me <${DEMO_ADDRESS}>`, 'kim@thread.test', reply, root, 'My answer.') } })
    await serviceRequest(service, 'POST', '/__test/deliver', { body: { to: DEMO_ADDRESS, raw: mail('Kim <kim@thread.test>', DEMO_ADDRESS, `<third-${Date.now()}@thread.test>`, `${root} ${reply}`, 'Third.') } })

    await openInbox(page)
    await rowOf(page, subject).click()
    // The reader shows the own reply from Sent among the two received messages.
    await page.waitForFunction(() => document.querySelectorAll('.thread-message').length === 3, null, { timeout: UI_TIMEOUT_MS })
    await page.locator('.thread-toolbar [data-action="archive"]').click()
    await toast(page, 'Archived').waitFor({ timeout: UI_TIMEOUT_MS })

    await eventually(async () => {
      const { messages: archived } = await messages(service, session, 'Archive', 1000)
      return archived.filter((message) => message.subject.endsWith(subject)).length === 2
    }, 'the two received messages in Archive')
    assert.ok(await holds('Sent', `Re: ${subject}`), 'the own reply stays in Sent')
    const { messages: inbox } = await messages(service, session, 'INBOX', 1000)
    assert.equal(inbox.filter((message) => message.subject.endsWith(subject)).length, 0)
  })
})

describe('acting on mail from standard rows', () => {
  let browser

  before(async () => {
    browser = await launchBrowser({ viewport: { width: 1400, height: 900 } })
    await browser.page.addInitScript(() => localStorage.setItem('quorvel.desktopLayout', 'standard'))
  })
  after(async () => {
    await browser?.close()
  })

  test('a quick delete in the Inbox is undone and the message is back on the service', async () => {
    const { page } = browser
    const subject = 'Delete then undo'
    await deliver(service, { to: DEMO_ADDRESS, subject })
    await openInbox(page)
    await hoverAction(page, subject, 'delete')
    await eventually(async () => Boolean(await holds('Trash', subject)), 'moved to Trash')
    await toast(page, 'Deleted').locator('.toast-action').click()
    await eventually(async () => Boolean(await holds('INBOX', subject)), 'back in the Inbox')
    await rowOf(page, subject).waitFor({ timeout: UI_TIMEOUT_MS })
  })

  test('"Someday" snoozes without showing a date, and Unsnooze on the search result brings it back', async () => {
    const { page } = browser
    const subject = 'Some day maybe'
    await deliver(service, { to: DEMO_ADDRESS, subject })
    await openInbox(page)
    await hoverAction(page, subject, 'snooze')
    await page.click('.snooze-picker [data-preset="someday"]')
    await toast(page, 'Until you bring it back').waitFor({ timeout: UI_TIMEOUT_MS })
    await eventually(async () => Boolean(await holds('Snoozed', subject)), 'snoozed on the service')
    // Snoozed mail is found by search, and offers to be brought back there.
    await page.fill('.list-search [data-search-input]', 'some day maybe')
    await rowOf(page, subject).waitFor({ timeout: UI_TIMEOUT_MS })
    await hoverAction(page, subject, 'unsnooze')
    await eventually(async () => Boolean(await holds('INBOX', subject)), 'back in the Inbox')
  })

  test('a message snoozed for an hour comes back unread when the service clock passes the hour', async () => {
    const { page } = browser
    const subject = 'Wake me in an hour'
    await deliver(service, { to: DEMO_ADDRESS, subject })
    await openInbox(page)
    await hoverAction(page, subject, 'snooze')
    const { now } = await serviceRequest(service, 'GET', '/__test/clock')
    const wake = new Date(Math.max(Date.parse(now), Date.now()) + 3600_000)
    const pad = (value) => String(value).padStart(2, '0')
    const field = `${wake.getFullYear()}-${pad(wake.getMonth() + 1)}-${pad(wake.getDate())}T${pad(wake.getHours())}:${pad(wake.getMinutes())}`
    await page.fill('.snooze-picker input[type="datetime-local"]', field)
    await page.locator('.snooze-picker button', { hasText: 'Snooze' }).last().click()
    await eventually(async () => Boolean(await holds('Snoozed', subject)), 'snoozed on the service')
    await serviceRequest(service, 'POST', '/__test/clock', { body: { advanceSeconds: 2 * 3600 } })
    await eventually(async () => (await holds('INBOX', subject))?.flags?.seen === false, 'back unread in the Inbox')
    await openFolder(page, 'inbox')
    await page.locator('.message-row.is-unread', { hasText: subject }).waitFor({ timeout: UI_TIMEOUT_MS })
  })

  test('a label created while the service refuses it says so and keeps the name for another try', async () => {
    const { page } = browser
    const subject = 'Needs a label'
    await deliver(service, { to: DEMO_ADDRESS, subject })
    await openInbox(page)
    await addFault(service, { method: 'POST', pathPrefix: `${mailboxPath()}/labels`, status: 503 })
    try {
      await hoverAction(page, subject, 'label')
      const filter = page.locator('.label-picker input[type="search"]')
      await filter.fill('Refused label')
      await page.locator('.label-picker button', { hasText: 'Refused label' }).click()
      await toast(page, 'Failed to create label').waitFor({ timeout: UI_TIMEOUT_MS })
      assert.equal(await filter.inputValue(), 'Refused label')
      assert.equal(await page.locator('.label-picker li', { hasText: 'Refused label' }).count(), 0)
    } finally {
      await clearFaults(service)
    }
  })
})
