/** The letter and unread badge of an account as the account button and sheet show them. */
export function accountLetter(account: { name?: string; email?: string } | null | undefined): string {
  const source = (account?.name || account?.email || '').trim()
  return source ? source.charAt(0).toUpperCase() : 'U'
}

export function badgeText(count: number): string {
  return count > 99 ? '99+' : String(count)
}

export const ACCOUNT_LIMIT = 20
