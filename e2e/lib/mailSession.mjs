// Signing in to the local mail service's demo mailboxes for the mail-view tests, and
// reading what the service holds so the tests can compare the screen with it.

export const DEMO_ADDRESS = 'demo@quorvel.test'
export const SECOND_DEMO_ADDRESS = 'demo2@quorvel.test'

async function call(baseUrl, method, path, { token, body } = {}) {
  const response = await fetch(`${baseUrl}${path}`, {
    method,
    headers: {
      ...(body === undefined ? {} : { 'content-type': 'application/json' }),
      ...(token ? { authorization: `Bearer ${token}` } : {}),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(15_000),
  })
  const type = response.headers.get('content-type') ?? ''
  if (response.ok && !type.includes('json')) return Buffer.from(await response.arrayBuffer())
  const reply = await response.json().catch(() => ({}))
  if (!response.ok || reply.success === false) {
    throw new Error(`${method} ${path}: ${response.status} ${JSON.stringify(reply).slice(0, 300)}`)
  }
  return reply.data ?? reply
}

/**
 * One request to the service: the envelope's `data` of a JSON answer, the bytes of any
 * other answer; a failure status or envelope throws.
 */
export function serviceRequest(service, method, path, options) {
  return call(service.baseUrl, method, path, options)
}

/** Signs in through the service's API; returns the session hand-over record the interface accepts. */
export async function signIn(service, email) {
  const data = await call(service.baseUrl, 'POST', '/api/mail/auth/login', { body: { email, password: service.password } })
  const mailbox = data.mailbox ?? {}
  return {
    token: data.token,
    email,
    name: mailbox.displayName ?? '',
    mailboxId: mailbox._id ?? '',
    domainId: mailbox.domainId ?? '',
  }
}

/** The mail-view address that hands a signed-in session over to the interface. */
export function autologinPath(session, base = '/webmail') {
  return `${base}?autologin=${encodeURIComponent(JSON.stringify(session))}`
}

export function folders(service, session) {
  return call(service.baseUrl, 'GET', `/api/mail/mailboxes/${encodeURIComponent(session.mailboxId)}/folders`, {
    token: session.token,
  })
}

export async function folderUnread(service, session, name = 'INBOX') {
  const { folders: list } = await folders(service, session)
  const folder = list.find((entry) => entry.name === name || entry.path === name)
  return folder?.unreadCount ?? folder?.unread ?? 0
}

export function messages(service, session, folder, perPage = 200) {
  const query = new URLSearchParams({ folder, page: '1', perPage: String(perPage) })
  return call(service.baseUrl, 'GET', `/api/mail/mailboxes/${encodeURIComponent(session.mailboxId)}/messages?${query}`, {
    token: session.token,
  })
}

/** Delays (or fails) a route of the service until the faults are cleared. */
export function addFault(service, rule) {
  return call(service.baseUrl, 'POST', '/__test/faults', { body: rule })
}

export function clearFaults(service) {
  return call(service.baseUrl, 'DELETE', '/__test/faults')
}

export function messagesRoute(session) {
  return `/api/mail/mailboxes/${encodeURIComponent(session.mailboxId)}/messages`
}

export function createFolder(service, session, name) {
  return call(service.baseUrl, 'POST', `/api/mail/mailboxes/${encodeURIComponent(session.mailboxId)}/folders`, {
    token: session.token,
    body: { name },
  })
}

/** Puts an RFC 5322 message into a mailbox's folder (the Inbox without one) through the test control. */
export function deliverRaw(service, { to, raw, folder }) {
  return call(service.baseUrl, 'POST', '/__test/deliver', { body: { to, raw, folder } })
}

/** Delivers `count` messages with distinct subjects and senders to a mailbox's Inbox, newest last. */
export async function deliverBulk(service, count, to = DEMO_ADDRESS) {
  const start = Date.now() - count * 1000
  for (let n = 0; n < count; n++) {
    const raw = [
      `From: Sender ${n} <sender${n}@bulk.test>`,
      `To: ${to}`,
      `Subject: Bulk delivery ${String(n).padStart(3, '0')}`,
      `Date: ${new Date(start + n * 1000).toUTCString()}`,
      `Message-ID: <bulk-${n}@bulk.test>`,
      '',
      `Body of bulk message ${n}.`,
      '',
    ].join('\r\n')
    await deliverRaw(service, { to, raw })
  }
}

/** Delivers a short plain-text message straight into a mailbox's folder. */
export function deliver(service, { to, subject, folder, from = 'tester@example.test' }) {
  const raw = [
    `From: Tester <${from}>`,
    `To: <${to}>`,
    `Subject: ${subject}`,
    `Date: ${new Date().toUTCString()}`,
    `Message-ID: <${Date.now()}.${Math.random().toString(36).slice(2)}@example.test>`,
    'MIME-Version: 1.0',
    'Content-Type: text/plain; charset=utf-8',
    '',
    `This message was put into ${folder ?? 'the Inbox'}.`,
    '',
  ].join('\r\n')
  return deliverRaw(service, { to, raw, folder })
}
