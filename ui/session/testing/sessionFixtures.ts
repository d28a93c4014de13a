import type { WebmailAccount } from '../webmailAccount'

function base64Url(text: string): string {
  return btoa(String.fromCharCode(...new TextEncoder().encode(text)))
    .replace(/\+/g, '-')
    .replace(/\//g, '_')
    .replace(/=+$/, '')
}

/** A token of the shape the service issues (the signature is never checked by the client). */
export function tokenFor(userId: string): string {
  return [base64Url('{"alg":"HS256","typ":"JWT"}'), base64Url(JSON.stringify({ userId })), 'c2lnbmF0dXJl'].join('.')
}

/** An account record for `email`, with a well-formed token and the mailbox named after the address. */
export function accountFor(email: string, changes: Partial<WebmailAccount> = {}): WebmailAccount {
  const local = email.split('@')[0] ?? email
  return {
    email,
    token: tokenFor(`user-${local}`),
    name: local,
    domain: email.split('@')[1] ?? '',
    mailboxId: `mbx-${local}`,
    domainId: 'dom-1',
    ...changes,
  }
}

/** Puts a session into local storage the way an earlier page left it. */
export function storeSession(accounts: unknown, activeEmail?: string): void {
  localStorage.setItem('webmail_accounts', typeof accounts === 'string' ? accounts : JSON.stringify(accounts))
  if (activeEmail !== undefined) localStorage.setItem('webmail_active_email', activeEmail)
}

export function storedAccounts(): unknown {
  const raw = localStorage.getItem('webmail_accounts')
  return raw === null ? null : JSON.parse(raw)
}

export function storedEmails(): string[] {
  const stored = storedAccounts()
  return Array.isArray(stored) ? stored.map((account: { email: string }) => account.email) : []
}
