/**
 * The headers that keep an answer in its conversation for the recipient:
 * In-Reply-To names the answered message, References its whole ancestry
 * followed by it.
 */
export interface ThreadingSource {
  messageId?: string
  inReplyTo?: string
  headers?: Record<string, string>
}

export interface ThreadingHeaders {
  inReplyTo?: string
  references?: string
}

const BRACKETED = /<[^<>\s]+>/g

function bracketed(id: string): string {
  const trimmed = id.trim()
  if (!trimmed) return ''
  return trimmed.startsWith('<') ? trimmed : `<${trimmed}>`
}

function referencesHeader(headers: Record<string, string> | undefined): string {
  for (const [name, value] of Object.entries(headers ?? {})) {
    if (name.toLowerCase() === 'references' && typeof value === 'string') return value
  }
  return ''
}

export function threadingHeaders(message: ThreadingSource): ThreadingHeaders {
  const own = bracketed(message.messageId ?? '')
  const result: ThreadingHeaders = {}
  if (own) result.inReplyTo = own

  // The loaded message's own chain keeps a long conversation's ancestry; without
  // one, its parent is the best ancestry there is.
  const chain = referencesHeader(message.headers).match(BRACKETED) ?? []
  const ancestry = chain.length > 0 ? chain : [bracketed(message.inReplyTo ?? '')]
  const ids: string[] = []
  for (const id of [...ancestry, own]) {
    if (id && !ids.includes(id)) ids.push(id)
  }
  if (ids.length > 0) result.references = ids.join(' ')
  return result
}

/**
 * The threading a saved reply draft carries in its own headers, so that
 * finishing it later still answers in the same conversation.
 */
export function draftThreading(detail: {
  inReplyTo?: unknown
  references?: unknown
  headers?: unknown
}): ThreadingHeaders {
  const headers = (typeof detail.headers === 'object' && detail.headers !== null ? detail.headers : {}) as Record<
    string,
    unknown
  >
  const text = (value: unknown) => (typeof value === 'string' ? value : '')
  const inReplyTo = (text(detail.inReplyTo) || text(headers['in-reply-to'])).match(BRACKETED)?.[0] ?? ''
  const listed = Array.isArray(detail.references) ? detail.references.filter((id) => typeof id === 'string').join(' ') : ''
  const chain = (listed || text(detail.references) || text(headers.references)).match(BRACKETED) ?? []
  const result: ThreadingHeaders = {}
  if (inReplyTo) result.inReplyTo = inReplyTo
  if (chain.length > 0) result.references = chain.join(' ')
  return result
}
