import { accountFromDetails, type WebmailAccount } from './webmailAccount'

export type AutologinOutcome =
  | { kind: 'account'; account: WebmailAccount }
  /** Parsed, but without a non-empty string `token` and `email`: ignored without a word. */
  | { kind: 'incomplete' }
  | { kind: 'unreadable'; error: unknown }

/**
 * Reads the value of the `autologin` query parameter, still URL-encoded as it
 * stands in the address: JSON with a required `token` and `email` and
 * optional `name`, `domain`, `mailboxId` and `domainId`.
 */
export function parseAutologinPayload(encoded: string): AutologinOutcome {
  let parsed: unknown
  try {
    parsed = JSON.parse(decodeURIComponent(encoded))
  } catch (error) {
    return { kind: 'unreadable', error }
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return { kind: 'incomplete' }
  const payload = parsed as Record<string, unknown>
  // An empty address or token could never be used or signed out again.
  if (typeof payload.token !== 'string' || typeof payload.email !== 'string' || !payload.token || !payload.email) {
    return { kind: 'incomplete' }
  }
  return { kind: 'account', account: accountFromDetails(payload.email, payload.token, payload) }
}

/** The raw (still encoded) value of `autologin` in a query string, or null when absent. */
export function autologinParameter(search: string): string | null {
  const query = search.startsWith('?') ? search.slice(1) : search
  for (const pair of query.split('&')) {
    const separator = pair.indexOf('=')
    const name = separator === -1 ? pair : pair.slice(0, separator)
    if (name === 'autologin') return separator === -1 ? '' : pair.slice(separator + 1)
  }
  return null
}
