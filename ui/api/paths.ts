import { ApiError } from './errors'

/**
 * Writes one identifier as exactly one path segment. Identifiers come from
 * the service, the address bar and stored data, so none of them may add
 * segments, a query or a fragment, or climb out of the intended resource.
 * "." and ".." cannot be carried in a URL path at all (the URL parser folds
 * them, even percent-encoded), so they are refused, as is the empty segment.
 */
export function pathSegment(identifier: string | number): string {
  const text = String(identifier ?? '')
  if (text === '' || text === '.' || text === '..') throw new ApiError('Invalid identifier')
  return encodeURIComponent(text)
}

/** Builds "/seg/seg/…" from fixed parts and identifiers marked with `id()`. */
export function apiPath(...parts: Array<string | PathId>): string {
  return parts.map((part) => (typeof part === 'string' ? part : pathSegment(part.value))).join('/')
}

export interface PathId {
  readonly value: string | number
}

export function id(value: string | number): PathId {
  return { value }
}

/** "/api/mail/mailboxes/{mailbox}" followed by further parts. */
export function mailboxPath(mailboxId: string, ...parts: Array<string | PathId>): string {
  return apiPath('/api/mail/mailboxes', id(mailboxId), ...parts)
}
