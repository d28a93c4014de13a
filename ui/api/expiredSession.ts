import { readStorage, removeStorage, writeStorage } from '@/shell/storage'
import { navigateTo } from './navigation'
import { TokenManager } from './tokenManager'

const ACCOUNTS_KEY = 'webmail_accounts'
const ACTIVE_EMAIL_KEY = 'webmail_active_email'
const SESSION_TOKEN_KEY = 'webmail_token'
const SESSION_USER_KEY = 'webmail_user'

interface StoredAccount {
  email?: unknown
  token?: unknown
  [member: string]: unknown
}

function readAccounts(): StoredAccount[] {
  const raw = readStorage(ACCOUNTS_KEY)
  if (raw === null) return []
  try {
    const parsed: unknown = JSON.parse(raw)
    return Array.isArray(parsed) ? (parsed as StoredAccount[]) : []
  } catch {
    return []
  }
}

/**
 * The service refused the active token: drop the active account and move to
 * the next signed-in one, or to the sign-in page when none is left. Always
 * ends in a full page load so every store starts from the new session.
 *
 * `rejectedToken` is the token the failed request carried. Several requests
 * usually fail together; once the first of them has moved the session on, the
 * stored token differs and the later ones must not drop the account that has
 * just become active.
 */
export function handleExpiredSession(rejectedToken: string | null): void {
  const currentToken = TokenManager.getToken()
  if (rejectedToken !== null && currentToken !== null && currentToken !== rejectedToken) return

  TokenManager.removeToken()
  let target = '/webmail/login'
  try {
    const active = readStorage(ACTIVE_EMAIL_KEY)
    const remaining = readAccounts().filter((account) => account?.email !== active)
    const next = remaining[0]
    if (next && typeof next.email === 'string' && next.email && typeof next.token === 'string' && next.token) {
      writeStorage(ACCOUNTS_KEY, JSON.stringify(remaining))
      writeStorage(ACTIVE_EMAIL_KEY, next.email)
      writeStorage(SESSION_TOKEN_KEY, next.token)
      writeStorage(TokenManager.TOKEN_KEY, next.token)
      target = '/webmail'
    } else {
      removeStorage(ACCOUNTS_KEY)
      removeStorage(ACTIVE_EMAIL_KEY)
      removeStorage(SESSION_TOKEN_KEY)
      removeStorage(SESSION_USER_KEY)
    }
  } catch {
    target = '/webmail/login'
  }
  navigateTo(target)
}
