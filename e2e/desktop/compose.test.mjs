// The compose window in the desktop window (the host's automation build under Xvfb, driven
// through WebKitWebDriver) against the local mail service: a new message with a PDF and a
// blocked .exe reaches the second demo mailbox with the PDF only; minimise and full screen.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { startDesktop } from '../lib/desktop.mjs'
import { DEMO_ADDRESS, SECOND_DEMO_ADDRESS, autologinPath, signIn } from '../lib/mailSession.mjs'
import { messageDetail, rawMessage, waitForDelivery } from '../lib/replyMail.mjs'
import { startService } from '../lib/service.mjs'

const APP = 'quorvel://localhost'
const ENTER = '\uE007'
const TAG = `d${Date.now().toString(36)}`

let service
let desktop
let session
let secondSession

before(async () => {
  service = await startService()
  session = await signIn(service, DEMO_ADDRESS)
  secondSession = await signIn(service, SECOND_DEMO_ADDRESS)
  desktop = await startDesktop({ env: { QUORVEL_API_BASE: service.baseUrl } })
  await desktop.session.setWindowRect({ width: 1280, height: 900 })
  await desktop.session.navigate(`${APP}${autologinPath(session)}`)
  await desktop.session.waitForElement('.tree-folder[data-slug="inbox"]')
})

after(async () => {
  await desktop?.stop()
  await service?.stop()
})

const run = (script, args = []) => desktop.session.execute(script, args)
const waitInPage = (script, args = [], what = script) => desktop.session.waitFor(script, { args, what })
const click = (selector) => run(`document.querySelector(arguments[0]).click()`, [selector])

async function openCompose() {
  await click('.tree-compose')
  await waitInPage(`return document.querySelector('.mail-compose .ql-editor') !== null`, [], 'the compose window')
}

describe('compose window in the desktop window', () => {
  test('a PDF travels and a blocked .exe stays behind', async () => {
    const subject = `Desktop report ${TAG}`
    await openCompose()
    await desktop.session.typeInto('.mail-compose .compose-to .recipient-text', `${SECOND_DEMO_ADDRESS}${ENTER}`)
    await waitInPage(`return document.querySelector('.mail-compose .recipient-chip') !== null`, [], 'the recipient chip')
    await desktop.session.typeInto('.mail-compose .compose-subject', subject)
    await desktop.session.typeInto('.mail-compose .ql-editor', 'Numbers attached.')
    // The files reach the chooser's input as a user's choice would.
    await run(
      `const input = document.querySelector('.mail-compose input[type=file]');
       const chosen = new DataTransfer();
       chosen.items.add(new File(['MZ'], 'setup.exe', { type: 'application/x-msdownload' }));
       chosen.items.add(new File(['%PDF-1.4 desktop'], 'report.pdf', { type: 'application/pdf' }));
       input.files = chosen.files;
       input.dispatchEvent(new Event('change', { bubbles: true }))`,
    )
    await waitInPage(
      `const chips = [...document.querySelectorAll('.mail-compose .compose-attachment')].map((c) => c.dataset.status);
       return chips.join() === 'blocked,ready'`,
      [],
      'a blocked chip and an uploaded one',
    )
    await click('.mail-compose .compose-send')
    await waitInPage(`return document.querySelector('.mail-compose') === null`, [], 'the window to close')

    const received = await waitForDelivery(service, secondSession, 'INBOX', (m) => m.subject === subject, `"${subject}"`)
    const id = received.filename ?? received.id
    const detail = await messageDetail(service, secondSession, id)
    assert.deepEqual(detail.attachments.map((part) => part.filename), ['report.pdf'])
    assert.doesNotMatch(await rawMessage(service, secondSession, id), /setup\.exe/)
  })

  test('minimise, restore from the title bar and full screen', async () => {
    await openCompose()
    const size = () => run(`const r = document.querySelector('.mail-compose').getBoundingClientRect(); return [r.width, r.height]`)
    assert.equal((await size())[0], 620)
    await click('.mail-compose .compose-minimize')
    await waitInPage(`return document.querySelector('.mail-compose').dataset.minimized === 'true'`, [], 'the minimised window')
    assert.deepEqual(await size(), [300, 44])
    await click('.mail-compose .compose-titlebar')
    await waitInPage(`return document.querySelector('.mail-compose').dataset.minimized === 'false'`, [], 'the restored window')
    await click('.mail-compose .compose-fullscreen')
    await waitInPage(`return document.querySelector('.mail-compose').dataset.maximized === 'true'`, [], 'the full-screen window')
    const [width] = await size()
    const viewport = await run(`return window.innerWidth`)
    assert.equal(width, viewport - 32)
    await click('.mail-compose .compose-close')
    await waitInPage(`return document.querySelector('.mail-compose') === null`, [], 'the window to close')
  })
})
