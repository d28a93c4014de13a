// Search in the desktop window (the host's automation build under Xvfb, driven through
// WebKitWebDriver) against the local mail service: the options dialog builds the exact text,
// the chips show it and one is removed; with the service's search held back the answer from
// the local copy shows first; with the service stopped the local results stay under the
// offline line.
import assert from 'node:assert/strict'
import { after, before, test } from 'node:test'
import { startDesktop } from '../lib/desktop.mjs'
import { DEMO_ADDRESS, addFault, autologinPath, clearFaults, deliverRaw, signIn } from '../lib/mailSession.mjs'
import { startService } from '../lib/service.mjs'

const APP = 'quorvel://localhost'
// Long enough that the local answer cannot be mistaken for the service's on a busy machine.
const SEARCH_DELAY_MS = 8_000

let service
let desktop
let session

before(async () => {
  service = await startService()
  const raw = [
    'From: Ann Lee <ann@lee.test>',
    `To: <${DEMO_ADDRESS}>`,
    'Subject: Zebracrossing lunch',
    `Date: ${new Date().toUTCString()}`,
    'Message-ID: <search-desktop-1@example.test>',
    'Content-Type: text/plain; charset=utf-8',
    '',
    'Meet near the old station.',
    '',
  ].join('\r\n')
  await deliverRaw(service, { to: DEMO_ADDRESS, raw })
  session = await signIn(service, DEMO_ADDRESS)
  desktop = await startDesktop({ env: { QUORVEL_API_BASE: service.baseUrl } })
  await desktop.session.setWindowRect({ width: 1400, height: 900 })
  await desktop.session.navigate(`${APP}${autologinPath(session)}`)
  await waitInPage('return document.querySelectorAll("[data-message-id]").length > 0', 'the Inbox rows')
})

after(async () => {
  await desktop?.stop()
  await service?.stop()
})

function waitInPage(script, what, args = [], timeoutMs = 20_000) {
  return desktop.session.waitFor(script, { args, what, timeoutMs })
}

function run(script, args = []) {
  return desktop.session.execute(script, args)
}

/** Types into a field the way the page hears it: the value, then an input event. */
const FILL = `
  const [selector, value] = arguments
  const field = document.querySelector(selector)
  field.focus()
  field.value = value
  field.dispatchEvent(new Event('input', { bubbles: true }))
`

const rowsHold = (text) =>
  waitInPage(
    `return [...document.querySelectorAll('[data-message-id]')].some((row) => row.textContent.includes(arguments[0]))`,
    `a row with ${text}`,
    [text],
  )

test('the options dialog builds the text, the chips show it and one is removed', async () => {
  await run('document.querySelector(".search-options").click()')
  await waitInPage('return Boolean(document.querySelector("[data-field=from]"))', 'the options dialog')
  await run(FILL, ['[data-field="from"]', 'Ann Lee'])
  await run(FILL, ['[data-field="doesntHave"]', 'invoice spam'])
  await run('document.querySelector(".search-submit").click()')
  await waitInPage('return !document.querySelector("[data-field=from]")', 'the dialog to close')
  const text = await run('return document.querySelector(".list-search [data-search-input]").value')
  assert.equal(text, 'from:"Ann Lee" -invoice -spam in:anywhere')
  await waitInPage('return document.querySelectorAll(".search-chip").length === 4', 'four chips')
  const chips = await run('return [...document.querySelectorAll(".search-chip")].map((chip) => chip.textContent.trim())')
  assert.deepEqual(chips, ['from:Ann Lee', 'in:anywhere', '-invoice', '-spam'])
  await run(`[...document.querySelectorAll('.search-chip')].find((chip) => chip.textContent.trim() === '-invoice').querySelector('[aria-label="Remove"]').click()`)
  await waitInPage(
    'return document.querySelector(".list-search [data-search-input]").value === arguments[0]',
    'the text without the chip',
    ['from:"Ann Lee" in:anywhere -spam'],
  )
  await rowsHold('Zebracrossing')
  await run(FILL, ['.list-search [data-search-input]', ''])
})

test('the local copy answers first while the service is slow, and alone while it is gone', async () => {
  // The Inbox shown is in the local copy; its search index is built in the background.
  const ready = await desktop.session.executeAsync(
    'const done = arguments[arguments.length - 1]; window.__quorvelTest.searchIndex.prepare(arguments[0]).then(done, () => done(false))',
    [session.mailboxId],
  )
  assert.equal(ready, true, 'the search index of the local copy is ready')

  await addFault(service, { method: 'POST', pathPrefix: `/api/mail/mailboxes/${session.mailboxId}/search`, delayMs: SEARCH_DELAY_MS })
  try {
    const started = Date.now()
    await run(FILL, ['.list-search [data-search-input]', 'zebracrossing'])
    await rowsHold('Zebracrossing')
    assert.ok(Date.now() - started < SEARCH_DELAY_MS, 'the local answer came before the service answer')
  } finally {
    await clearFaults(service)
  }
  await run(FILL, ['.list-search [data-search-input]', ''])

  await service.stop()
  await run(FILL, ['.list-search [data-search-input]', 'zebracrossing lunch'])
  // The request to a stopped service may only fail at the transport's 30-second time-out.
  await waitInPage('return document.querySelector(".search-notice")?.dataset.notice === "offline"', 'the offline line', [], 60_000)
  await rowsHold('Zebracrossing')
})
