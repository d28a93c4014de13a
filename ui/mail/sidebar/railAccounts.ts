/** How the account rail shows an account: its letter, its name and its unread count. */

export interface RailAccount {
  email: string
  name?: string
  inboxUnread?: number
}

/** The first letter of the name, else of the address, in upper case; "?" for neither. */
export function railLetter(account: Pick<RailAccount, 'name' | 'email'>): string {
  const source = (account.name ?? '').trim() || (account.email ?? '').trim()
  return source ? source.charAt(0).toUpperCase() : '?'
}

/** What the account goes by in texts: its name, else its address. */
export function railName(account: Pick<RailAccount, 'name' | 'email'>): string {
  return (account.name ?? '').trim() || account.email
}

/** The Inbox unread count: live for the active account, the last one seen for the others. */
export function railUnread(account: RailAccount, activeEmail: string, activeUnread: number): number {
  const count = account.email === activeEmail ? activeUnread : account.inboxUnread
  return typeof count === 'number' && Number.isFinite(count) && count > 0 ? count : 0
}
