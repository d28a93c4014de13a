/**
 * The session checks the mail view runs when it mounts, before it loads
 * anything: take over a session handed over in the address, send the user to
 * sign-in when no account is active, and sign every account out when any
 * stored token is malformed.
 */
import type { Router } from 'vue-router'
import { TokenManager } from '@/api/tokenManager'
import { removeStorage } from '@/shell/storage'
import { autologinParameter, parseAutologinPayload } from './autologinPayload'
import { ACTIVE_EMAIL_KEY, MAIL_PATH, SESSION_TOKEN_KEY, SESSION_USER_KEY, SIGN_IN_PATH } from './sessionKeys'
import { hasValidTokenShape } from './tokenShape'
import { useWebmailAccounts } from './useWebmailAccounts'

/**
 * The hand-over carries a bearer token in the address. It leaves the address
 * bar and the history entry before anything else runs, so it is never kept,
 * shown again or sent on. Nothing of it is logged: a parse error's message
 * can quote the text it failed on, so only the kind of error is.
 */
function takeOverAutologin(): void {
  const encoded = autologinParameter(window.location.search)
  if (encoded === null) return
  try {
    window.history.replaceState(window.history.state, '', MAIL_PATH)
  } catch (error) {
    const kind = error instanceof Error ? error.name : 'error'
    console.error('Failed to remove the autologin payload from the address:', kind)
  }
  const outcome = parseAutologinPayload(encoded)
  if (outcome.kind === 'unreadable') {
    console.warn('Invalid autologin payload:', outcome.error instanceof Error ? outcome.error.name : 'unreadable')
    return
  }
  if (outcome.kind === 'account') useWebmailAccounts().addAccount(outcome.account)
}

/**
 * Without a stored account, session keys left behind (a list cleared by hand
 * or unreadable) would make the route guard take sign-in for a signed-in
 * state and send the user straight back to an empty mail view. They go as
 * they do when every account signs out; the local mail databases stay, as
 * they belong to accounts that may simply sign in again.
 */
function forgetSessionKeys(): void {
  removeStorage(SESSION_TOKEN_KEY)
  removeStorage(SESSION_USER_KEY)
  removeStorage(ACTIVE_EMAIL_KEY)
  TokenManager.removeToken()
}

/**
 * Returns true when the mail view may go on starting; false when it has been
 * sent to the sign-in page instead.
 */
export async function enterMailView(router: Router): Promise<boolean> {
  const hadAutologin = router.currentRoute.value.query.autologin !== undefined
  takeOverAutologin()
  const store = useWebmailAccounts()

  if (!store.activeAccount.value) {
    forgetSessionKeys()
    await router.replace(SIGN_IN_PATH)
    return false
  }
  if (store.accounts.value.some((account) => !hasValidTokenShape(account.token))) {
    store.signOutAll()
    await router.replace(SIGN_IN_PATH)
    return false
  }
  // The router still remembers the query it was entered with; without this a
  // later query change would write the payload back into the address.
  if (hadAutologin) await router.replace(MAIL_PATH)
  return true
}
