/**
 * What the account menu and the account tree ask of the mail view: switch to
 * another account (the page loads afresh on it), add one, sign out.
 */
import type { InjectionKey } from 'vue'
import { ADD_ACCOUNT_PATH, MAIL_PATH } from '@/session/sessionKeys'
import { signOutAccount, signOutAllAccounts } from '@/session/signOutActions'
import { useWebmailAccounts } from '@/session/useWebmailAccounts'
import { actionText } from './actionTexts'

export interface PageNavigation {
  assign(url: string): void
  reload(): void
}

const pageNavigation: PageNavigation = {
  assign: (url) => window.location.assign(url),
  reload: () => window.location.reload(),
}

export function useAccountActions(
  toasts: { success(title: string, message?: string): unknown },
  navigation: PageNavigation = pageNavigation,
) {
  const accounts = useWebmailAccounts()

  /** Makes the account active and reloads; nothing happens for an address no longer stored. */
  function switchAccount(email: string): void {
    if (email === accounts.activeEmail.value) return
    if (!accounts.switchAccount(email)) return
    toasts.success(actionText('switchedAccount'), email)
    navigation.reload()
  }

  /** A folder of another account in the tree: that account, opened on that folder. */
  function openAccountFolder(email: string, slug: string): void {
    if (!accounts.switchAccount(email)) return
    navigation.assign(`${MAIL_PATH}?folder=${encodeURIComponent(slug)}`)
  }

  function addAccount(): void {
    navigation.assign(ADD_ACCOUNT_PATH)
  }

  function signOut(email: string): Promise<void> {
    return signOutAccount(email, { toSignIn: () => navigation.assign('/webmail/login'), reload: navigation.reload })
  }

  function signOutAll(): Promise<void> {
    return signOutAllAccounts({ toSignIn: () => navigation.assign('/webmail/login'), reload: navigation.reload })
  }

  return { switchAccount, openAccountFolder, addAccount, signOut, signOutAll }
}

export type AccountActions = ReturnType<typeof useAccountActions>

/** The mail view provides its account actions to the tree and the account menu. */
export const ACCOUNT_ACTIONS: InjectionKey<AccountActions> = Symbol('account-actions')
