import type { LoginResult } from '@/api/types'

/** One signed-in mailbox of the stored session. `email` is its identity. */
export interface WebmailAccount {
  /** The address exactly as typed at sign-in. */
  email: string
  /** Bearer token issued at sign-in. */
  token: string
  name: string
  domain: string
  /** The service's mailbox identifier; may be empty. */
  mailboxId: string
  domainId: string
  /** Inbox unread count last seen while this account was active. */
  inboxUnread?: number
}

/** A mailbox another user delegated to the signed-in one; held in memory only. */
export interface DelegatedAccount extends WebmailAccount {
  isDelegated: true
  delegateId: string
}

/**
 * Whether two addresses name the same mailbox. Domains never depend on case,
 * and the service looks mailboxes up without regard to the case of the local
 * part either, so "Demo@Quorvel.test" is the mailbox "demo@quorvel.test".
 */
export function sameAddress(a: string, b: string): boolean {
  return a.trim().toLowerCase() === b.trim().toLowerCase()
}

/** The part of an address before "@" (the whole text when it has none). */
export function localPart(email: string): string {
  const at = email.indexOf('@')
  return at === -1 ? email : email.slice(0, at)
}

/** The part of an address after "@", or the empty string. */
export function domainPart(email: string): string {
  const at = email.indexOf('@')
  return at === -1 ? '' : email.slice(at + 1)
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : ''
}

/** The account record a successful sign-in with `email` yields. */
export function accountFromLogin(email: string, result: LoginResult): WebmailAccount {
  const mailbox = (result.mailbox ?? {}) as Partial<Record<'_id' | 'displayName' | 'domainId', unknown>>
  return {
    email,
    token: text(result.token),
    name: text(mailbox.displayName) || localPart(email),
    domain: domainPart(email),
    mailboxId: text(mailbox._id),
    domainId: text(mailbox.domainId),
  }
}

/** Fields a session hand-over may carry besides the required `token` and `email`. */
export interface AccountDetails {
  name?: unknown
  domain?: unknown
  mailboxId?: unknown
  domainId?: unknown
}

/** An account record from a token, an address and optional details, filling the gaps from the address. */
export function accountFromDetails(email: string, token: string, details: AccountDetails): WebmailAccount {
  return {
    email,
    token,
    name: text(details.name) || localPart(email),
    domain: text(details.domain) || domainPart(email),
    mailboxId: text(details.mailboxId),
    domainId: text(details.domainId),
  }
}
