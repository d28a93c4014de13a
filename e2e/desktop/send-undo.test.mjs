// Recipients, sending with Undo and the compose window stack in the desktop window (the host's
// automation build under Xvfb, driven through WebKitWebDriver) against the local service: a
// correspondent picked from the suggestions, Undo within the hold, a window that survives a
// relaunch of the program on the same profile, and sign-out closing every window.
import assert from 'node:assert/strict'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { startDesktop } from '../lib/desktop.mjs'
import { DEMO_ADDRESS, SECOND_DEMO_ADDRESS, autologinPath, deliver, messages, signIn } from '../lib/mailSession.mjs'
import { advanceClock, setMailboxSettings, waitForDelivery, waitForMessage } from '../lib/replyMail.mjs'
import { startService } from '../lib/service.mjs'

const APP = 'quorvel://localhost'
const TAG = `d${Date.now().toString(36)}`
const HOLD_SECONDS = 90
const WAIT_MS = 20_000

let service
let desktop
let home
let session
let secondSession

async function launch() {
  desktop = await startDesktop({ env: { QUORVEL_API_BASE: service.baseUrl }, home })
  await desktop.session.setWindowRect({ width: 1280, height: 900 })
}

before(async () => {
  service = await startService()
  session = await signIn(service, DEMO_ADDRESS)
  secondSession = await signIn(service, SECOND_DEMO_ADDRESS)
  await setMailboxSettings(service, session, { undoSendSeconds: HOLD_SECONDS })
  await deliver(service, { to: DEMO_ADDRESS, from: SECOND_DEMO_ADDRESS, subject: `Hello from demo2 ${TAG}` })
  home = await mkdtemp(join(tmpdir(), 'quorvel-e2e-send-undo-home-'))
  await launch()
  await desktop.session.navigate(`${APP}${autologinPath(session)}`)
  await desktop.session.waitForElement('.tree-folder[data-slug="inbox"]')
})

after(async () => {
  await desktop?.stop()
  if (home) await rm(home, { recursive: true, force: true })
  await service?.stop()
})

const run = (script, args = []) => desktop.session.execute(script, args)
const waitInPage = (script, args = [], what = script) => desktop.session.waitFor(script, { args, what, timeoutMs: WAIT_MS })
const click = (selector) => run(`document.querySelector(arguments[0]).click()`, [selector])

async function openCompose() {
  await click('.tree-compose')
  await waitInPage(`return document.querySelector('.mail-compose .ql-editor') !== null`, [], 'the compose window')
}

describe('sending with undo and the compose window stack in the desktop window', () => {
  test('a picked correspondent, Undo within the hold, and the message back to send for good', async () => {
    const subject = `Desktop undo ${TAG}`
    await openCompose()
    await desktop.session.typeInto('.mail-compose .compose-to .recipient-text', 'demo2')
    const option = `.mail-compose .compose-to [role="option"][data-email="${SECOND_DEMO_ADDRESS}"]`
    await waitInPage(`return document.querySelector(arguments[0]) !== null`, [option], 'the suggestion')
    await run(`document.querySelector(arguments[0]).dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true }))`, [option])
    await waitInPage(`return document.querySelector('.mail-compose .recipient-chip')?.dataset.email === arguments[0]`, [SECOND_DEMO_ADDRESS], 'the chip')
    await desktop.session.typeInto('.mail-compose .compose-subject', subject)
    await desktop.session.typeInto('.mail-compose .ql-editor', 'Sent from the desktop.')
    await click('.mail-compose .compose-send')

    await waitInPage(`return document.querySelector('.undo-send-notice[data-state="pending"] .undo-send-undo') !== null`, [], 'the undo notice')
    await click('.undo-send-notice[data-state="pending"] .undo-send-undo')
    await waitInPage(`return document.querySelector('.undo-send-notice[data-state="canceled"]') !== null`, [], 'the cancelled notice')
    await waitInPage(`return document.querySelector('.mail-compose .compose-subject')?.value === arguments[0]`, [subject], 'the message back')

    await advanceClock(service, HOLD_SECONDS * 2)
    const { messages: early } = await messages(service, secondSession, 'INBOX')
    assert.equal(early.filter((m) => m.subject === subject).length, 0)

    await click('.mail-compose .compose-send')
    await waitInPage(`return document.querySelector('.mail-compose') === null`, [], 'the window to close')
    await waitForDelivery(service, secondSession, 'INBOX', (m) => m.subject === subject, `"${subject}"`)
    await waitForMessage(service, session, 'Sent', (m) => m.subject === subject, `"${subject}" in Sent`)
  })

  test('a window with typed content comes back after relaunching the program', async () => {
    const subject = `Desktop survivor ${TAG}`
    await openCompose()
    await desktop.session.typeInto('.mail-compose .compose-subject', subject)
    await desktop.session.typeInto('.mail-compose .ql-editor', 'Still here after a restart.')
    await waitInPage(
      `return (JSON.parse(localStorage.getItem('compose_windows_v1') || '[]')[0]?.context.initialBody || '').includes('Still here')`,
      [],
      'the window stored',
    )
    await desktop.stop()
    desktop = null
    await launch()
    await desktop.session.navigate(`${APP}/webmail`)
    await waitInPage(`return document.querySelector('.mail-compose .compose-subject')?.value === arguments[0]`, [subject], 'the restored window')
    await waitInPage(`return document.querySelector('.mail-compose .ql-editor')?.textContent.includes('Still here after a restart.')`, [], 'its body')
    assert.equal(await run(`return document.querySelector('.mail-compose .compose-save').disabled`), true)
  })

  test('signing out closes every window', async () => {
    await click('button[aria-label="Account menu"]')
    await waitInPage(`return document.querySelector('[data-action="sign-out"]') !== null`, [], 'the sign-out item')
    await click('[data-action="sign-out"]')
    await waitInPage(`return location.pathname === '/webmail/login'`, [], 'the sign-in page')
    assert.equal(await run(`return document.querySelectorAll('.mail-compose').length`), 0)
    assert.equal(await run(`return localStorage.getItem('compose_windows_v1')`), null)
  })
})
