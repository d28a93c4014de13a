// The keyboard in the desktop window (the host's automation build under Xvfb) against the local
// mail service. Keys are typed through the X server, so they pass the window's menu
// accelerators before the page hears them: the help dialog turns shortcuts on, "g" "t" and
// "g" "i" jump, "j" "j" "e" archives the row under the cursor and "z" takes it back, and
// Control-K opens the palette, whose "gti" and Enter open the Inbox.
import assert from 'node:assert/strict'
import { execFile } from 'node:child_process'
import { promisify } from 'node:util'
import { after, before, test } from 'node:test'
import { startDesktop } from '../lib/desktop.mjs'
import { DEMO_ADDRESS, autologinPath, deliver, messages, signIn } from '../lib/mailSession.mjs'
import { startService } from '../lib/service.mjs'

const APP = 'quorvel://localhost'
const WAIT_MS = 20_000
const run = promisify(execFile)

let service
let desktop
let session

before(async () => {
  service = await startService()
  await deliver(service, { to: DEMO_ADDRESS, subject: 'Desktop keys sent marker', folder: 'Sent' })
  for (const subject of ['Desktop keys one', 'Desktop keys two']) await deliver(service, { to: DEMO_ADDRESS, subject })
  session = await signIn(service, DEMO_ADDRESS)
  desktop = await startDesktop({ env: { QUORVEL_API_BASE: service.baseUrl } })
  await desktop.session.setWindowRect({ x: 0, y: 0, width: 1400, height: 900 })
  await desktop.session.navigate(`${APP}${autologinPath(session)}`)
  await waitInPage('return document.querySelectorAll("[data-message-id]").length > 0', 'the Inbox rows')
})

after(async () => {
  await desktop?.stop()
  await service?.stop()
})

function waitInPage(script, what, args = []) {
  return desktop.session.waitFor(script, { args, what, timeoutMs: WAIT_MS })
}

const page = (script, args = []) => desktop.session.execute(script, args)

/** Presses keys on the X server's keyboard, over the window, with the page itself focused. */
async function press(...keys) {
  const env = { ...process.env, DISPLAY: desktop.display }
  await run('xdotool', ['mousemove', '700', '450'], { env })
  for (const key of keys) await run('xdotool', ['key', '--clearmodifiers', key], { env })
}

async function blur() {
  await page('if (document.activeElement instanceof HTMLElement) document.activeElement.blur()')
}

async function eventually(check, what) {
  const deadline = Date.now() + WAIT_MS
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

const rowWith = (text) =>
  waitInPage(
    'return [...document.querySelectorAll("[data-message-id]")].some((row) => row.textContent.includes(arguments[0]))',
    `a row with ${text}`,
    [text],
  )

test('Shift-? opens the help and "Turn on" switches the shortcuts on', async () => {
  await blur()
  await press('shift+question')
  await waitInPage('return Boolean(document.querySelector(".kbd-help-turn-on"))', 'the help with its switch')
  await page('document.querySelector(".kbd-help-turn-on").click()')
  await waitInPage('return !document.querySelector(".kbd-help-off")', 'the shortcuts on')
  await page('document.querySelector(".kbd-help-done").click()')
  await waitInPage('return !document.querySelector(".kbd-help")', 'the help closed')
})

test('"g" "t" opens Sent and "g" "i" the Inbox', async () => {
  await blur()
  await press('g', 't')
  await rowWith('Desktop keys sent marker')
  await press('g', 'i')
  await rowWith('Desktop keys two')
})

test('"j" "j" "e" archives the row under the cursor and "z" brings it back', async () => {
  await blur()
  // Each key is waited for: the page takes the keys in its own time, and reading the cursor
  // after the first "j" would archive-check a different row than the one "e" acts on.
  const cursor = 'return document.querySelector(".message-row.is-active")?.getAttribute("data-message-id") ?? ""'
  const before = await page(cursor)
  await press('j')
  const first = await waitInPage(`const id = (() => { ${cursor} })(); return id !== arguments[0] ? id : ''`, 'the cursor on a row', [before])
  await press('j')
  const id = await waitInPage(`const id = (() => { ${cursor} })(); return id !== arguments[0] ? id : ''`, 'the cursor on the next row', [first])
  const { messages: inbox } = await messages(service, session, 'INBOX', 1000)
  const subject = inbox.find((message) => message.filename === id || message.id === id)?.subject
  assert.ok(subject, 'the cursor row is an Inbox message')
  await press('e')
  await eventually(async () => Boolean(await holds('Archive', subject)), `${subject} in Archive`)
  await waitInPage('return [...document.querySelectorAll(".toast")].some((toast) => toast.textContent.includes("Archived"))', 'the Archived toast')
  await press('z')
  await eventually(async () => Boolean(await holds('INBOX', subject)), `${subject} back in the Inbox`)
})

test('Control-K reaches the page past the menu accelerators, and "gti" Enter opens the Inbox', async () => {
  await press('g', 't')
  await rowWith('Desktop keys sent marker')
  await blur()
  await press('ctrl+k')
  await waitInPage('return document.activeElement?.id === "quorvel-cmd-palette-input"', 'the palette focused')
  await press('g', 't', 'i')
  await waitInPage(
    'return document.querySelector(".cmd-palette-item[aria-selected=true]")?.dataset.commandId === "go-inbox"',
    'Go to Inbox highlighted',
  )
  await press('Return')
  await waitInPage('return !document.querySelector(".cmd-palette")', 'the palette closed')
  await rowWith('Desktop keys one')
})
