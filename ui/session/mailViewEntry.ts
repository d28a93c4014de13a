/**
 * The session checks the mail view runs when it mounts, before it loads
 * anything: take over a session handed over in the address, send the user to
 * sign-in when no account is active, and sign every account out when any
 * stored token is malformed.
 */
import type { Router } from 'vue-router'
import { autologinParameter, parseAutologinPayload } from './autologinPayload'
import { MAIL_PATH, SIGN_IN_PATH } from './sessionKeys'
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
 * Returns true when the mail view may go on starting; false when it has been
 * sent to the sign-in page instead.
 */
export async function enterMailView(router: Router): Promise<boolean> {
  const hadAutologin = router.currentRoute.value.query.autologin !== undefined
  takeOverAutologin()
  const store = useWebmailAccounts()

  if (!store.activeAccount.value) {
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
