// Mail and service checks the rules tests share in Chromium and in the desktop window:
// sending from the other demo mailbox, finding where a message landed, and the hand rule
// and the broken script typed into the Sieve editor.
import { DEMO_ADDRESS, SECOND_DEMO_ADDRESS, deliverRaw, messages, serviceRequest } from './mailSession.mjs'

export const RULE_LABEL = { slug: 'work', name: 'Work' }
export const HAND_RULE_SUBJECT = 'Hand rule quokka'
export const HAND_RULE_FOLDER = 'Projects'

/** A rule written by hand below the generated section; `fileinto` is required there already. */
export function withHandRule(script) {
  return `${script.trimEnd()}\n\n# Written by hand\nif header :contains "subject" "${HAND_RULE_SUBJECT}" {\n  fileinto "${HAND_RULE_FOLDER}";\n}\n`
}

/** A script the client's check lets through and the service's compiler refuses on line 2. */
export const BROKEN_SCRIPT = 'require "fileinto";\nfileinot "Archive";\n'

/** Sends a plain message from demo2 to demo through the service's API, as a user would. */
export function sendFromSecondDemo(service, secondSession, subject) {
  return serviceRequest(service, 'POST', `/api/mail/mailboxes/${encodeURIComponent(secondSession.mailboxId)}/send`, {
    token: secondSession.token,
    body: { to: DEMO_ADDRESS, subject, text: `Sent by ${SECOND_DEMO_ADDRESS} for the rules test.` },
  })
}

/** Delivers a message from outside to demo through the service's incoming path (no folder named). */
export function deliverFromOutside(service, subject) {
  const raw = [
    'From: Outside <outside@example.test>',
    `To: <${DEMO_ADDRESS}>`,
    `Subject: ${subject}`,
    `Date: ${new Date().toUTCString()}`,
    `Message-ID: <rules-${Date.now()}.${Math.random().toString(36).slice(2)}@example.test>`,
    'Content-Type: text/plain; charset=utf-8',
    '',
    'Sorted by a rule written by hand.',
    '',
  ].join('\r\n')
  return deliverRaw(service, { to: DEMO_ADDRESS, raw })
}

async function findIn(service, session, folder, subject) {
  const answer = await messages(service, session, folder)
  const list = answer.messages ?? answer.emails ?? []
  return list.find((message) => message.subject === subject) ?? null
}

/** Waits until the message shows in `folder`; returns it with whether the Inbox holds it too. */
export async function waitForLanding(service, session, folder, subject, timeoutMs = 30_000) {
  const deadline = Date.now() + timeoutMs
  for (;;) {
    const found = await findIn(service, session, folder, subject)
    if (found) return { message: found, alsoInInbox: Boolean(await findIn(service, session, 'INBOX', subject)) }
    if (Date.now() > deadline) throw new Error(`"${subject}" did not reach ${folder}`)
    await new Promise((done) => setTimeout(done, 250))
  }
}

/** The labels of a listed message, as slugs. */
export function labelsOf(message) {
  return message.labelSlugs ?? []
}
