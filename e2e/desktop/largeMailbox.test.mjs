// A large mailbox in the desktop window: an Inbox of at least 20,000 messages (the service's
// demo seed at a large size) whose local copy holds all of them (written through the
// interface's test hook, as a background writer would). Switching away from the
// Inbox and back shows its rows from the local copy while the service's message list is
// held back by the fault control, so the rows cannot have come from the service.
import assert from 'node:assert/strict'
import { after, before, test } from 'node:test'
import { startDesktop } from '../lib/desktop.mjs'
import { allMessages, fillLocalCopy } from '../lib/localCopy.mjs'
import { DEMO_ADDRESS, addFault, autologinPath, clearFaults, messagesRoute, signIn } from '../lib/mailSession.mjs'
import { startService } from '../lib/service.mjs'

const APP = 'quorvel://localhost'
const INBOX_SIZE = 20_000
/** Messages per demo mailbox; the Inbox receives about two fifths of them. */
const DEMO_SIZE = 54_000
/** Seeding that many messages takes minutes on a busy machine. */
const SEED_TIMEOUT_MS = 900_000
const SERVICE_DELAY_MS = 90_000

let service
let desktop
let session
let inbox

before(async () => {
  service = await startService({ args: ['--demo-size', String(DEMO_SIZE)], readyTimeoutMs: SEED_TIMEOUT_MS })
  session = await signIn(service, DEMO_ADDRESS)
  inbox = await allMessages(service, session, 'INBOX')
  desktop = await startDesktop({ env: { QUORVEL_API_BASE: service.baseUrl } })
  await desktop.session.setWindowRect({ width: 1280, height: 800 })
})

after(async () => {
  if (service) await clearFaults(service).catch(() => undefined)
  await desktop?.stop()
  await service?.stop()
})

const waitInPage = (script, args = [], what = script, timeoutMs) =>
  desktop.session.waitFor(script, { args, what, ...(timeoutMs ? { timeoutMs } : {}) })

const listShows = (subject, what, timeoutMs) =>
  waitInPage(`return document.querySelector('.reading-pane-list')?.textContent.includes(arguments[0])`, [subject], what, timeoutMs)

const rowShown = (messageId, what, timeoutMs) =>
  waitInPage(
    `return [...document.querySelectorAll('.reading-pane-list [data-message-id]')].some((row) => row.getAttribute('data-message-id') === arguments[0])`,
    [messageId],
    what,
    timeoutMs,
  )

const idOf = (message) => message.id ?? message._id

/**
 * The message the local copy lists first. A large demo mailbox has many messages
 * received in the same second; the local copy orders those by identifier, the service
 * by its own row order, so the service's first message need not be the local first.
 */
function localNewest(messages) {
  const time = (message) => Date.parse(message.receivedAt ?? message.date ?? '') || 0
  return messages.reduce((best, message) => {
    const [a, b] = [time(message), time(best)]
    if (a !== b) return a > b ? message : best
    return idOf(message) < idOf(best) ? message : best
  })
}

function clickFolder(slug) {
  return waitInPage(
    `const folder = document.querySelector('.tree-folder[data-slug="' + arguments[0] + '"]');
     if (folder) folder.click();
     return Boolean(folder)`,
    [slug],
    `the ${slug} folder in the tree`,
  )
}

test('an Inbox of 20,000 messages comes back from the local copy while the service is held back', async (t) => {
  let last = Date.now()
  const phase = (what) => {
    t.diagnostic(`${what}: ${Date.now() - last} ms`)
    last = Date.now()
  }
  assert.ok(inbox.length >= INBOX_SIZE, `the seeded Inbox holds ${inbox.length} messages`)
  const newest = inbox[0].subject.trim()
  const sent = (await allMessages(service, session, 'Sent', 200)).slice(0, 1)
  assert.equal(sent.length, 1, 'the demo mailbox has sent mail')

  await desktop.session.navigate(`${APP}${autologinPath(session)}`)
  await listShows(newest, 'the Inbox from the service')
  phase('the Inbox from the service')
  const written = await fillLocalCopy(desktop.session, session.mailboxId, 'inbox', inbox)
  assert.equal(written, inbox.length)
  phase('local copy written')

  // A fresh page on Sent: nothing of the Inbox is held in memory any more.
  await desktop.session.navigate(`${APP}/webmail?folder=sent`)
  await listShows(sent[0].subject.trim(), 'the Sent folder')
  phase('the Sent folder')
  await addFault(service, { method: 'GET', pathPrefix: messagesRoute(session), delayMs: SERVICE_DELAY_MS })
  try {
    const started = Date.now()
    await clickFolder('inbox')
    await rowShown(idOf(localNewest(inbox)), 'Inbox rows from the local copy', (SERVICE_DELAY_MS * 2) / 3)
    const shownAfter = Date.now() - started
    phase('Inbox rows from the local copy')
    assert.ok(shownAfter < SERVICE_DELAY_MS, `rows after ${shownAfter} ms, before the held-back service answered`)
    const rows = await desktop.session.execute(`return document.querySelectorAll('.reading-pane-list [data-message-id]').length`)
    assert.ok(rows > 0, 'message rows are drawn')
  } finally {
    await clearFaults(service)
  }
})
