// Giving a test mailbox a large local copy: every message of a service folder, read in
// large pages, written into the page's local copy through the interface's test hook (the
// same mapping and bulk write the background writers use).
import { serviceRequest } from './mailSession.mjs'

/** Every message of a service folder, newest first (the service gives at most 1,000 a page). */
export async function allMessages(service, session, folder, perPage = 1000) {
  const found = []
  for (let page = 1; ; page++) {
    const query = new URLSearchParams({ folder, page: String(page), perPage: String(perPage) })
    const answer = await serviceRequest(
      service,
      'GET',
      `/api/mail/mailboxes/${encodeURIComponent(session.mailboxId)}/messages?${query}`,
      { token: session.token },
    )
    const messages = answer.messages ?? []
    found.push(...messages)
    const more = answer.pagination?.hasMore ?? messages.length >= perPage
    if (!more || messages.length === 0) return found
  }
}

/** The script that writes one chunk in the page; its last argument is the WebDriver callback. */
const WRITE_CHUNK = `const [mailboxId, slug, messages, done] = arguments;
  const hooks = window.__quorvelTest;
  if (!hooks || !hooks.localCopy) { done({ error: 'no test hooks in this build' }); return; }
  hooks.localCopy.putServiceMessages(mailboxId, slug, messages).then(
    (written) => done({ written }),
    (error) => done({ error: String(error && error.message ? error.message : error) }))`

/**
 * Writes the messages into the local copy of the page in the desktop window (a WebDriver
 * session) in chunks, so that no single script call carries the whole mailbox.
 */
export async function fillLocalCopy(webdriverSession, mailboxId, slug, messages, chunk = 1000) {
  let written = 0
  for (let at = 0; at < messages.length; at += chunk) {
    const reply = await webdriverSession.executeAsync(WRITE_CHUNK, [mailboxId, slug, messages.slice(at, at + chunk)])
    if (reply?.error) throw new Error(`filling the local copy failed: ${reply.error}`)
    written += reply.written
  }
  return written
}

/** The same for a Playwright page in Chromium. */
export async function fillLocalCopyInPage(page, mailboxId, slug, messages, chunk = 5000) {
  let written = 0
  for (let at = 0; at < messages.length; at += chunk) {
    written += await page.evaluate(
      ([id, folder, part]) => window.__quorvelTest.localCopy.putServiceMessages(id, folder, part),
      [mailboxId, slug, messages.slice(at, at + chunk)],
    )
  }
  return written
}
