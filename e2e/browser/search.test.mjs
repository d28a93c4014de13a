// Search in Chromium against the local mail service: one request per typing
// pause, late answers for older texts ignored, the options dialog and the
// chips, a result from Archive closed back into Archive, and answers from the
// local copy while the service is slow or gone.
import assert from 'node:assert/strict'
import { after, before, test } from 'node:test'
import { launchBrowser } from '../lib/browser.mjs'
import { startService } from '../lib/service.mjs'
import { addFault, autologinPath, clearFaults, DEMO_ADDRESS, deliverRaw, signIn } from '../lib/mailSession.mjs'

const UI_TIMEOUT_MS = 30_000
// Long enough that a held answer cannot be mistaken for a quick one on a busy machine.
const SEARCH_DELAY_MS = 8_000

let service
let browser
let session

const searchPath = () => `/api/mail/mailboxes/${session.mailboxId}/search`

function message({ from, subject, body }, n) {
  return [
    `From: ${from}`,
    `To: <${DEMO_ADDRESS}>`,
    `Subject: ${subject}`,
    `Date: ${new Date().toUTCString()}`,
    `Message-ID: <search-e2e-${n}@example.test>`,
    'MIME-Version: 1.0',
    'Content-Type: text/plain; charset=utf-8',
    '',
    body,
    '',
  ].join('\r\n')
}

before(async () => {
  service = await startService()
  browser = await launchBrowser()
  await deliverRaw(service, { to: DEMO_ADDRESS, raw: message({ from: 'Ann Lee <ann@lee.test>', subject: 'Zebracrossing lunch', body: 'Meet near the old station.' }, 1) })
  await deliverRaw(service, {
    to: DEMO_ADDRESS,
    folder: 'Archive',
    raw: message({ from: 'Billing <billing@shop.test>', subject: 'Archived quokka invoice', body: 'Quokka invoice total.' }, 2),
  })
  session = await signIn(service, DEMO_ADDRESS)
  await browser.page.goto(`${service.baseUrl}${autologinPath(session)}`)
  await browser.page.locator('[data-message-id]').first().waitFor({ timeout: UI_TIMEOUT_MS })
})

after(async () => {
  await browser?.close()
  await service?.stop()
})

/** Search requests the page sends, with their texts and whether each has been answered. */
function watchSearches(page) {
  const sent = []
  const isSearch = (request) => request.method() === 'POST' && new URL(request.url()).pathname === searchPath()
  page.on('request', (request) => {
    if (isSearch(request)) sent.push({ request, q: JSON.parse(request.postData() ?? '{}').q, answered: false })
  })
  page.on('requestfinished', (request) => {
    const entry = sent.find((candidate) => candidate.request === request)
    if (entry) entry.answered = true
  })
  return sent
}

const field = () => browser.page.locator('.list-search [data-search-input]')

async function rowSubjects() {
  return browser.page.locator('[data-message-id]').evaluateAll((rows) => rows.map((row) => row.textContent ?? ''))
}

async function waitFor(check, what, timeout = UI_TIMEOUT_MS) {
  const deadline = Date.now() + timeout
  for (;;) {
    const value = await check()
    if (value) return value
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`)
    await new Promise((done) => setTimeout(done, 100))
  }
}

async function clearSearch() {
  await field().fill('')
  await browser.page.locator('.search-chips').waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })
}

test('typing sends one request after the pause, and a late answer for an older text is ignored', async () => {
  const sent = watchSearches(browser.page)
  // Five keystrokes well inside one pause, whatever the load of the machine.
  await field().evaluate((input) => {
    for (const text of ['z', 'ze', 'zeb', 'zebr', 'zebra']) {
      input.value = text
      input.dispatchEvent(new Event('input', { bubbles: true }))
    }
  })
  await waitFor(() => sent.length > 0 && sent.every((entry) => entry.answered), 'the search answer')
  await new Promise((done) => setTimeout(done, 600))
  assert.deepEqual(sent.map((entry) => entry.q), ['zebra'])
  await waitFor(async () => (await rowSubjects()).some((text) => text.includes('Zebracrossing')), 'the zebra result')

  // The next text's request is held for a while; a newer text is answered first.
  await addFault(service, { method: 'POST', pathPrefix: searchPath(), delayMs: SEARCH_DELAY_MS })
  await field().fill('zebracrossing')
  await waitFor(() => sent.some((entry) => entry.q === 'zebracrossing'), 'the held request')
  await clearFaults(service)
  await field().fill('quokka')
  const held = sent.find((entry) => entry.q === 'zebracrossing')
  await waitFor(() => held.answered, 'the held answer', SEARCH_DELAY_MS * 4)
  await new Promise((done) => setTimeout(done, 300))
  const shown = await rowSubjects()
  assert.ok(shown.some((text) => text.includes('quokka')), 'the newer text stays shown')
  assert.ok(!shown.some((text) => text.includes('Zebracrossing')), 'the older answer was dropped')
  await clearSearch()
})

test('the options dialog builds the text, the chips show it and one is removed', async () => {
  const { page } = browser
  await page.locator('.search-options').click()
  const dialog = page.locator('[role="dialog"]')
  await dialog.waitFor({ timeout: UI_TIMEOUT_MS })
  await dialog.locator('[data-field="from"]').fill('Ann Lee')
  await dialog.locator('[data-field="doesntHave"]').fill('invoice spam')
  await dialog.locator('[data-field="hasTheWords"]').press('Enter')
  await dialog.waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })
  assert.equal(await field().inputValue(), 'from:"Ann Lee" -invoice -spam in:anywhere')
  const chips = page.locator('.search-chip')
  await chips.first().waitFor({ timeout: UI_TIMEOUT_MS })
  assert.deepEqual(
    (await chips.allTextContents()).map((text) => text.trim()),
    ['from:Ann Lee', 'in:anywhere', '-invoice', '-spam'],
  )
  await page.locator('.search-chip', { hasText: '-invoice' }).getByRole('button', { name: 'Remove' }).click()
  assert.equal(await field().inputValue(), 'from:"Ann Lee" in:anywhere -spam')
  await waitFor(async () => (await rowSubjects()).some((text) => text.includes('Zebracrossing')), 'the result of the chips')
  await clearSearch()
})

test('a result from Archive opened and closed lands in Archive', async () => {
  const { page } = browser
  await field().fill('quokka')
  await page.locator('[data-message-id]', { hasText: 'quokka' }).first().click({ timeout: UI_TIMEOUT_MS })
  await page.locator('[data-action="back"], .mail-email-view').first().waitFor({ timeout: UI_TIMEOUT_MS })
  if (await page.locator('[data-action="back"]').isVisible()) await page.locator('[data-action="back"]').click()
  else await page.keyboard.press('Escape')
  await waitFor(async () => new URL(page.url()).searchParams.get('folder') === 'archive', 'the Archive folder')
  assert.equal(await field().inputValue(), '')
})

test('the local copy answers first while the service is slow, and alone while it is gone', async () => {
  const { page } = browser
  // The Inbox shown is in the local copy; its search index is built in the background.
  const ready = await page.evaluate((mailboxId) => window.__quorvelTest.searchIndex.prepare(mailboxId), session.mailboxId)
  assert.equal(ready, true, 'the search index of the local copy is ready')

  const sent = watchSearches(page)
  await addFault(service, { method: 'POST', pathPrefix: searchPath(), delayMs: SEARCH_DELAY_MS })
  try {
    await field().fill('zebracrossing')
    await waitFor(async () => (await rowSubjects()).some((text) => text.includes('Zebracrossing')), 'the local answer', SEARCH_DELAY_MS)
    assert.ok(sent.length === 0 || sent.every((entry) => !entry.answered), 'shown before the service answered')
  } finally {
    await clearFaults(service)
  }
  await clearSearch()

  await service.stop()
  await field().fill('zebracrossing lunch')
  await page.locator('.search-notice[data-notice="offline"]').waitFor({ timeout: UI_TIMEOUT_MS })
  assert.equal((await page.locator('.search-notice').textContent()).trim(), 'Offline: showing mail saved on this device')
  assert.ok((await rowSubjects()).some((text) => text.includes('Zebracrossing')), 'the local results stay')
  await browser.screenshot('search-offline')
})
