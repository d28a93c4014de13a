// Inline replies in the desktop window (the host's automation build under Xvfb, driven through
// WebKitWebDriver) against the local mail service: reply all to a message deep in a conversation
// and find the answer threaded in the second demo mailbox, forward it with its file and inline
// picture, and the reply-all guard before a reply to many.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { startDesktop } from '../lib/desktop.mjs'
import { DEMO_ADDRESS, SECOND_DEMO_ADDRESS, autologinPath, signIn } from '../lib/mailSession.mjs'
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

const APP = 'quorvel://localhost'
const ENTER = '\uE007'
const TAG = `d${Date.now().toString(36)}`
const threaded = threadedMessage(TAG)
const crowded = crowdedMessage(TAG)

let service
let desktop
let session
let secondSession

before(async () => {
  service = await startService()
  session = await signIn(service, DEMO_ADDRESS)
  secondSession = await signIn(service, SECOND_DEMO_ADDRESS)
  await setMailboxSettings(service, session, { replyAllGuard: true })
  await deliverToDemo(service, threaded)
  await deliverToDemo(service, crowded)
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

async function openConversation(subject) {
  await waitInPage(
    `const walker = document.createTreeWalker(document.querySelector('.reading-pane-list'), NodeFilter.SHOW_TEXT);
     while (walker.nextNode()) {
       if (walker.currentNode.textContent.includes(arguments[0])) { walker.currentNode.parentElement.click(); return true }
     }
     return false`,
    [subject],
    `the row "${subject}"`,
  )
  await waitInPage(
    `const view = document.querySelector('.mail-email-view');
     return Boolean(view) && [...view.querySelectorAll('h1')].some((h) => h.textContent.includes(arguments[0]))`,
    [subject],
    `the message view of "${subject}"`,
  )
}

/** Clicks a button under the last message of the conversation and waits for the editor. */
async function startAnswer(label) {
  await waitInPage(
    `const rows = document.querySelectorAll('.thread-message .reply-actions');
     const row = rows[rows.length - 1];
     const button = row && [...row.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0]);
     if (!button) return false;
     button.click();
     return true`,
    [label],
    `the ${label} button`,
  )
  await waitInPage(`return document.querySelector('.mail-reply-inline .ql-editor') !== null`, [], 'the inline editor')
}

const click = (selector) => run(`document.querySelector(arguments[0]).click()`, [selector])

async function waitForToast(title) {
  await waitInPage(`return document.body.innerText.includes(arguments[0])`, [title], `the toast "${title}"`)
}

describe('inline reply in the desktop window', () => {
  test('a reply all arrives threaded in the second demo mailbox', async () => {
    const original = await waitForMessage(service, session, 'INBOX', (m) => m.subject === threaded.subject, 'the threaded message')
    await openConversation(threaded.subject)
    await startAnswer('Reply all')
    const chips = await run(`return [...document.querySelectorAll('.mail-reply-inline .recipient-chip')].map((c) => c.dataset.email)`)
    assert.deepEqual(chips, [SECOND_DEMO_ADDRESS, ...threaded.cc])
    await desktop.session.typeInto('.mail-reply-inline .ql-editor', 'Budget is fine by me.')
    await click('.mail-reply-inline .reply-send')
    await waitForToast('Reply sent')
    await waitInPage(`return document.querySelector('.mail-reply-inline') === null`, [], 'the editor to close')

    await checkThreadedAnswer(service, { sender: session, receiver: secondSession, fixture: threaded, original })
  })

  test('a forward carries the file and the inline picture', async () => {
    await openConversation(threaded.subject)
    await startAnswer('Forward')
    await waitInPage(
      `const chip = document.querySelector('.mail-reply-inline .reply-attachment');
       return chip && chip.dataset.status === 'ready' && chip.textContent.includes(arguments[0])`,
      [threaded.fileName],
      'the forwarded file uploaded',
    )
    await click('.mail-reply-inline .reply-show-quote')
    await waitInPage(
      `return document.querySelector('.mail-reply-inline .reply-quote-area img')?.getAttribute('src')?.startsWith('data:image/png')`,
      [],
      'the inline picture in the quote',
    )
    await desktop.session.typeInto('.mail-reply-inline .recipient-text', `${SECOND_DEMO_ADDRESS}${ENTER}`)
    await waitInPage(`return document.querySelector('.mail-reply-inline .recipient-chip') !== null`, [], 'the recipient chip')
    await desktop.session.typeInto('.mail-reply-inline .ql-editor', 'Forwarding the budget.')
    await click('.mail-reply-inline .reply-send')
    await waitForToast('Reply sent')

    const subject = `Fwd: ${threaded.subject}`
    const received = await waitForDelivery(service, secondSession, 'INBOX', (m) => m.subject === subject, `"${subject}"`)
    const detail = await messageDetail(service, secondSession, received.filename ?? received.id)
    const file = detail.attachments.find((part) => part.filename === threaded.fileName)
    assert.ok(file, 'the forwarded file arrived')
    assert.deepEqual(Buffer.from(await serviceDownload(service, secondSession, file.blobId)), BUDGET_CSV)
    assert.match(detail.html, /<img[^>]+src="data:image\/png;base64,/)
  })

  test('a reply all to six asks first', async () => {
    await openConversation(crowded.subject)
    await startAnswer('Reply all')
    await click('.mail-reply-inline .reply-send')
    const text = await waitInPage(
      `return document.querySelector('.reply-all-guard')?.textContent ?? ''`,
      [],
      'the reply-all guard',
    )
    assert.match(text, /You're about to Reply All/)
    assert.match(text, new RegExp(`This will send to ${crowded.recipientCount} recipients\\.`))
    await click('.reply-all-guard [data-role="cancel"]')
    await waitInPage(
      `return document.querySelector('.reply-all-guard') === null && !document.querySelector('.mail-reply-inline .reply-send').disabled`,
      [],
      'Send enabled again',
    )
  })
})
