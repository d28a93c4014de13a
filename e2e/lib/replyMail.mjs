// Mail for the inline reply tests: a message from the second demo mailbox deep in a
// conversation (References chain, Cc, an attached file and a picture its HTML shows by
// content id), a message to many people, and what the tests read back from the service.
import assert from 'node:assert/strict'
import { deflateSync, crc32 } from 'node:zlib'
import { DEMO_ADDRESS, SECOND_DEMO_ADDRESS, deliverRaw, messages, serviceRequest } from './mailSession.mjs'

const WAIT_MS = 60_000

function pngChunk(type, data) {
  const length = Buffer.alloc(4)
  length.writeUInt32BE(data.length)
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data])
  const crc = Buffer.alloc(4)
  crc.writeUInt32BE(crc32(body))
  return Buffer.concat([length, body, crc])
}

/** A small solid-colour RGB PNG. */
function solidPng(width, height, [r, g, b]) {
  const row = Buffer.alloc(1 + width * 3)
  for (let x = 0; x < width; x++) row.set([r, g, b], 1 + x * 3)
  const header = Buffer.alloc(13)
  header.writeUInt32BE(width, 0)
  header.writeUInt32BE(height, 4)
  header.set([8, 2, 0, 0, 0], 8)
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header),
    pngChunk('IDAT', deflateSync(Buffer.concat(Array.from({ length: height }, () => row)))),
    pngChunk('IEND', Buffer.alloc(0)),
  ])
}

const base64Lines = (buffer) => buffer.toString('base64').replace(/.{1,76}/g, '$&\r\n')
const boundary = (name) => `${name}-${Math.random().toString(36).slice(2)}`

export const LOGO_PNG = solidPng(24, 16, [37, 99, 235])
export const BUDGET_CSV = Buffer.from('item,amount\ntents,1200\npacks,800\n')

/** A message from the second demo mailbox that answers two earlier ones, with a file and an inline picture. */
export function threadedMessage(tag) {
  const id = (part) => `${part}-${tag}@threads.quorvel.test`
  const fixture = {
    subject: `Budget for the spring trip ${tag}`,
    messageId: `<${id('q3')}>`,
    references: [`<${id('q1')}>`, `<${id('q2')}>`],
    fileName: 'budget.csv',
    cc: ['carol@example.test', 'dave@example.test'],
  }
  const related = boundary('rel')
  const mixed = boundary('mix')
  fixture.raw = [
    `From: Sam Demo <${SECOND_DEMO_ADDRESS}>`,
    `To: Alex Demo <${DEMO_ADDRESS}>`,
    `Cc: Carol <${fixture.cc[0]}>, ${fixture.cc[1]}`,
    `Subject: ${fixture.subject}`,
    `Date: ${new Date(Date.now() - 3600_000).toUTCString()}`,
    `Message-ID: ${fixture.messageId}`,
    `In-Reply-To: ${fixture.references[1]}`,
    `References: ${fixture.references.join(' ')}`,
    'MIME-Version: 1.0',
    `Content-Type: multipart/mixed; boundary="${mixed}"`,
    '',
    `--${mixed}`,
    `Content-Type: multipart/related; boundary="${related}"`,
    '',
    `--${related}`,
    'Content-Type: text/html; charset=utf-8',
    '',
    '<p>Here is the <b>budget</b> &amp; our logo:</p><p><img src="cid:logo@threads" alt="logo" width="24" height="16"></p>',
    `--${related}`,
    'Content-Type: image/png; name="logo.png"',
    'Content-Disposition: inline; filename="logo.png"',
    'Content-ID: <logo@threads>',
    'Content-Transfer-Encoding: base64',
    '',
    base64Lines(LOGO_PNG),
    `--${related}--`,
    `--${mixed}`,
    `Content-Type: text/csv; name="${fixture.fileName}"`,
    `Content-Disposition: attachment; filename="${fixture.fileName}"`,
    'Content-Transfer-Encoding: base64',
    '',
    base64Lines(BUDGET_CSV),
    `--${mixed}--`,
    '',
  ].join('\r\n')
  return fixture
}

/** A message to the user and six others, so that reply all reaches more than five. */
export function crowdedMessage(tag) {
  const others = Array.from({ length: 5 }, (_, n) => `guest${n + 1}@crowd.example`)
  const subject = `Party planning for everyone ${tag}`
  const raw = [
    `From: Host <host@crowd.example>`,
    `To: ${[DEMO_ADDRESS, ...others].join(', ')}`,
    `Subject: ${subject}`,
    `Date: ${new Date().toUTCString()}`,
    `Message-ID: <crowd-${tag}@crowd.example>`,
    'MIME-Version: 1.0',
    'Content-Type: text/plain; charset=utf-8',
    '',
    'Who brings what?',
    '',
  ].join('\r\n')
  return { subject, raw, recipientCount: others.length + 1 }
}

export function deliverToDemo(service, fixture) {
  return deliverRaw(service, { to: DEMO_ADDRESS, raw: fixture.raw })
}

/** Moves the service clock past the undo hold so held mail goes out. */
export function advanceClock(service, seconds = 120) {
  return serviceRequest(service, 'POST', '/__test/clock', { body: { advanceSeconds: seconds } })
}

export function setMailboxSettings(service, session, changes) {
  return serviceRequest(service, 'PUT', `/api/mail/mailboxes/${encodeURIComponent(session.mailboxId)}/settings`, {
    token: session.token,
    body: changes,
  })
}

/**
 * Polls a folder until mail sent with the undo hold has arrived; returns it. The
 * service clock is moved past the hold again on each round, since the send request
 * may reach the service only after the compose window has closed.
 */
export async function waitForDelivery(service, session, folder, match, what) {
  const deadline = Date.now() + WAIT_MS
  for (;;) {
    await advanceClock(service)
    const { messages: list } = await messages(service, session, folder)
    const found = list.find(match)
    if (found) return found
    if (Date.now() > deadline) throw new Error(`no ${what} arrived in ${session.email}'s ${folder}`)
    await new Promise((done) => setTimeout(done, 500))
  }
}

/** Polls a folder until a message matches; returns it. */
export async function waitForMessage(service, session, folder, match, what) {
  const deadline = Date.now() + WAIT_MS
  for (;;) {
    const { messages: list } = await messages(service, session, folder)
    const found = list.find(match)
    if (found) return found
    if (Date.now() > deadline) throw new Error(`no ${what} arrived in ${session.email}'s ${folder}`)
    await new Promise((done) => setTimeout(done, 200))
  }
}

export async function rawMessage(service, session, id) {
  const bytes = await serviceRequest(
    service,
    'GET',
    `/api/mail/mailboxes/${encodeURIComponent(session.mailboxId)}/messages/${encodeURIComponent(id)}/raw`,
    { token: session.token },
  )
  return Buffer.from(bytes).toString('utf8')
}

export function messageDetail(service, session, id) {
  return serviceRequest(
    service,
    'GET',
    `/api/mail/mailboxes/${encodeURIComponent(session.mailboxId)}/message?id=${encodeURIComponent(id)}`,
    { token: session.token },
  ).then((data) => data.message)
}

/** A header of a raw message, unfolded. */
export function header(raw, name) {
  const head = raw.split(/\r?\n\r?\n/)[0].replace(/\r?\n[ \t]+/g, ' ')
  const line = head.split(/\r?\n/).find((entry) => entry.toLowerCase().startsWith(`${name.toLowerCase()}:`))
  return line ? line.slice(name.length + 1).trim() : ''
}

/**
 * Checks the answer to `fixture` as the second demo mailbox received it and the sender's
 * Sent copy: threading headers, subject, quote block, and the conversation it joined.
 */
export async function checkThreadedAnswer(service, { sender, receiver, fixture, original }) {
  const subject = `Re: ${fixture.subject}`
  const received = await waitForDelivery(service, receiver, 'INBOX', (m) => m.subject === subject, `"${subject}"`)
  const raw = await rawMessage(service, receiver, received.filename ?? received.id)
  assert.equal(header(raw, 'In-Reply-To'), fixture.messageId)
  assert.equal(header(raw, 'References'), [...fixture.references, fixture.messageId].join(' '))
  assert.equal(header(raw, 'Subject'), subject)
  const detail = await messageDetail(service, receiver, received.filename ?? received.id)
  assert.match(detail.html, /class="quorvel-quote"/)
  assert.match(detail.html, /On [A-Z][a-z]{2} \d{1,2} \d{2}:\d{2} [AP]M, Sam Demo wrote:/)
  assert.match(detail.html, /<blockquote style="margin:0 0 0 0.8ex;border-left:1px solid #ccc;padding-left:1ex;">/)
  assert.match(detail.text, /Budget is fine/)
  const sent = await waitForMessage(service, sender, 'Sent', (m) => m.subject === subject, `the Sent copy of "${subject}"`)
  assert.equal(sent.threadId, original.threadId)
  return { received, detail }
}

/** The bytes of an attachment as the service hands them out. */
export function serviceDownload(service, session, blobId) {
  return serviceRequest(
    service,
    'GET',
    `/api/mail/mailboxes/${encodeURIComponent(session.mailboxId)}/attachments/${encodeURIComponent(blobId)}/download`,
    { token: session.token },
  )
}
