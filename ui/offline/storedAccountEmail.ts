/**
 * Address of the signed-in account that owns a mailbox, read from the stored
 * session. Delegated mailboxes are never stored there, so they have none.
 */
import { readJson } from '@/shell/storage'

const ACCOUNTS_KEY = 'webmail_accounts'

export function storedAccountEmail(mailboxId: string): string | null {
  const accounts = readJson<unknown>(ACCOUNTS_KEY, [])
  if (!Array.isArray(accounts) || !mailboxId) return null
  for (const account of accounts) {
    if (account && typeof account === 'object' && account.mailboxId === mailboxId && typeof account.email === 'string') {
      return account.email || null
    }
  }
  return null
}
