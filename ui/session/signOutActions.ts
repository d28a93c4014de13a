/**
 * The three sign-out actions of the mail view (account menu, navigation rail,
 * account tree). Each first asks the push service to stop covering the
 * mailbox, never waiting longer than the cap, then changes the session and
 * leaves the page through a full load so that no store of the signed-out
 * mailbox survives.
 */
import { stopPushCoverage } from './pushCoverage'
import { SIGN_IN_PATH } from './sessionKeys'
import { useWebmailAccounts } from './useWebmailAccounts'

export interface SignOutNavigation {
  toSignIn: () => void
  reload: () => void
}

const pageNavigation: SignOutNavigation = {
  toSignIn: () => window.location.assign(SIGN_IN_PATH),
  reload: () => window.location.reload(),
}

export async function signOutAccount(email: string, navigation: SignOutNavigation = pageNavigation): Promise<void> {
  const store = useWebmailAccounts()
  const account = store.accounts.value.find((candidate) => candidate.email === email)
  if (account) await stopPushCoverage(account.mailboxId)
  store.signOut(email)
  if (store.accounts.value.length === 0) navigation.toSignIn()
  else navigation.reload()
}

export async function signOutActiveAccount(navigation: SignOutNavigation = pageNavigation): Promise<void> {
  const active = useWebmailAccounts().activeEmail.value
  if (active === null) {
    navigation.toSignIn()
    return
  }
  await signOutAccount(active, navigation)
}

export async function signOutAllAccounts(navigation: SignOutNavigation = pageNavigation): Promise<void> {
  const store = useWebmailAccounts()
  await Promise.all(store.accounts.value.map((account) => stopPushCoverage(account.mailboxId)))
  store.signOutAll()
  navigation.toSignIn()
}
