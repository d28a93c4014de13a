/**
 * The stored session: every signed-in mailbox, which one is active, the token
 * mirror the transport and the route guard read, and the multi-account extras
 * (order, Inbox counts, delegated mailboxes, expansion of the account tree).
 *
 * One store for the whole page. Every session write goes to local storage
 * synchronously, so a page load right after any operation sees the new state.
 */
import { computed, ref, type ComputedRef } from 'vue'
import { mailApi } from '@/api/mailApiService'
import { TokenManager } from '@/api/tokenManager'
import type { DelegatedMailbox } from '@/api/types'
import { deleteAllOfflineDbs, deleteOfflineDb } from '@/offline/offlineDatabase'
import { readJson, readStorage, removeStorage, writeJson, writeStorage } from '@/shell/storage'
import { closeAllComposeWindows } from './composeWindows'
import { removeMailboxKeys } from './mailboxKeys'
import {
  ACCOUNTS_KEY,
  ACTIVE_EMAIL_KEY,
  SESSION_TOKEN_KEY,
  SESSION_USER_KEY,
  TREE_EXPANDED_KEY,
} from './sessionKeys'
import { domainPart, localPart, sameAddress, type DelegatedAccount, type WebmailAccount } from './webmailAccount'

const accounts = ref<WebmailAccount[]>([])
/** The address stored as active; the active account falls back to the first one when nothing matches. */
const activeAddress = ref<string | null>(null)
const delegated = ref<DelegatedAccount[]>([])
const expansion = ref<Record<string, boolean>>({})

let loaded = false
/** Identity of the account the token keys were last written for; a change reloads the delegated list. */
let mirroredIdentity: string | null = null
let delegatedRequest = 0

const activeAccount = computed<WebmailAccount | null>(
  () => findAccount(accounts.value, activeAddress.value) ?? accounts.value[0] ?? null,
)
const activeEmail = computed<string | null>(() => activeAccount.value?.email ?? null)
const allAccounts = computed<WebmailAccount[]>(() => [...accounts.value, ...delegated.value])

// ---------------------------------------------------------------- reading the stored state

/** Another stored account of the same mailbox (its keys stay while one remains). */
function findAccountOfMailbox(mailboxId: string, except: WebmailAccount): WebmailAccount | undefined {
  return mailboxId ? accounts.value.find((account) => account !== except && account.mailboxId === mailboxId) : undefined
}

function findAccount<T extends WebmailAccount>(list: readonly T[], email: string | null): T | undefined {
  return email === null ? undefined : list.find((account) => sameAddress(account.email, email))
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : ''
}

/**
 * Entries without an address cannot be addressed by any operation and are
 * dropped; other fields are brought to their types. A missing token stays
 * empty so that the token-shape check at the mail view's start catches it.
 */
function readStoredAccounts(): WebmailAccount[] {
  const stored = readJson<unknown>(ACCOUNTS_KEY, [])
  if (!Array.isArray(stored)) return []
  const result: WebmailAccount[] = []
  for (const entry of stored) {
    if (!isRecord(entry) || typeof entry.email !== 'string' || entry.email === '') continue
    if (findAccount(result, entry.email)) continue
    const account: WebmailAccount = {
      ...entry,
      email: entry.email,
      token: text(entry.token),
      name: text(entry.name),
      domain: text(entry.domain),
      mailboxId: text(entry.mailboxId),
      domainId: text(entry.domainId),
    }
    if (typeof entry.inboxUnread !== 'number' || !Number.isFinite(entry.inboxUnread)) delete account.inboxUnread
    result.push(account)
  }
  return result
}

function readExpansion(): Record<string, boolean> {
  const stored = readJson<unknown>(TREE_EXPANDED_KEY, {})
  if (!isRecord(stored)) return {}
  const result: Record<string, boolean> = {}
  for (const [address, value] of Object.entries(stored)) {
    if (typeof value === 'boolean') result[address] = value
  }
  return result
}

function ensureLoaded(): void {
  if (loaded) return
  loaded = true
  accounts.value = readStoredAccounts()
  activeAddress.value = readStorage(ACTIVE_EMAIL_KEY)
  expansion.value = readExpansion()
  mirrorActiveAccount()
}

// ---------------------------------------------------------------- writing the session keys

function storeAccounts(next: WebmailAccount[]): void {
  accounts.value = next
  writeJson(ACCOUNTS_KEY, next)
}

function storeActiveAddress(address: string | null): void {
  activeAddress.value = address
  if (address === null) removeStorage(ACTIVE_EMAIL_KEY)
  else writeStorage(ACTIVE_EMAIL_KEY, address)
}

/** Writes the active account's token where the transport and the route guard look, or clears it. */
function mirrorActiveAccount(): void {
  const active = activeAccount.value
  if (active) {
    writeStorage(SESSION_TOKEN_KEY, active.token)
    TokenManager.setToken(active.token)
    writeJson(SESSION_USER_KEY, {
      email: active.email,
      domain: active.domain,
      name: active.name,
      mailboxId: active.mailboxId,
      domainId: active.domainId,
    })
  } else {
    removeStorage(SESSION_TOKEN_KEY)
    removeStorage(SESSION_USER_KEY)
    // Also drops the user, refresh and CSRF entries the transport honours.
    TokenManager.removeToken()
  }

  // Delegated mailboxes belong to the signed-in user and are reached with that user's token.
  const identity = active ? `${active.email}\n${active.token}` : null
  if (identity === mirroredIdentity) return
  mirroredIdentity = identity
  if (active) void refreshDelegatedMailboxes()
  else {
    delegatedRequest += 1
    delegated.value = []
  }
}

/** Started and left to finish on its own: a sign-out never waits for the local database. */
function clearOfflineData(mailboxId: string): Promise<void> {
  return deleteOfflineDb(mailboxId).catch((error: unknown) => {
    console.error('[webmail-accounts] failed to clear offline data for', mailboxId, error)
  })
}

// ---------------------------------------------------------------- session operations

function addAccount(account: WebmailAccount): void {
  ensureLoaded()
  const record: WebmailAccount = { ...account }
  const next = [...accounts.value]
  const at = next.findIndex((existing) => sameAddress(existing.email, record.email))
  if (at === -1) next.push(record)
  else next[at] = record
  storeAccounts(next)
  storeActiveAddress(record.email)
  mirrorActiveAccount()
}

function switchAccount(email: string): boolean {
  ensureLoaded()
  const account = findAccount(accounts.value, email)
  if (!account) return false
  storeActiveAddress(account.email)
  mirrorActiveAccount()
  closeAllComposeWindows()
  return true
}

function signOut(email: string): void {
  ensureLoaded()
  const removed = findAccount(accounts.value, email)
  if (!removed) return
  const wasActive = activeAccount.value === removed
  void clearOfflineData(removed.mailboxId)
  if (!findAccountOfMailbox(removed.mailboxId, removed)) removeMailboxKeys(removed.mailboxId)
  storeAccounts(accounts.value.filter((account) => account !== removed))
  closeAllComposeWindows()
  if (wasActive) storeActiveAddress(accounts.value[0]?.email ?? null)
  mirrorActiveAccount()
}

function signOutAll(): void {
  ensureLoaded()
  const perAccount = accounts.value.map((account) => clearOfflineData(account.mailboxId))
  for (const account of accounts.value) removeMailboxKeys(account.mailboxId)
  void Promise.allSettled(perAccount)
    .then(() => deleteAllOfflineDbs())
    .catch(() => undefined)
  accounts.value = []
  removeStorage(ACCOUNTS_KEY)
  storeActiveAddress(null)
  mirrorActiveAccount()
  closeAllComposeWindows()
}

// ---------------------------------------------------------------- several accounts

function setInboxUnread(email: string, count: number): void {
  ensureLoaded()
  if (!Number.isFinite(count)) return
  const at = accounts.value.findIndex((account) => sameAddress(account.email, email))
  const current = accounts.value[at]
  if (!current || current.inboxUnread === count) return
  const next = [...accounts.value]
  next[at] = { ...current, inboxUnread: count }
  storeAccounts(next)
}

/** Moves the account at `from` so that it ends up at `to` (an index of the list without it). */
function reorderAccounts(from: number, to: number): void {
  ensureLoaded()
  const length = accounts.value.length
  const valid = (index: number) => Number.isInteger(index) && index >= 0 && index < length
  if (!valid(from) || !valid(to) || from === to) return
  const next = [...accounts.value]
  const [moved] = next.splice(from, 1)
  if (!moved) return
  next.splice(to, 0, moved)
  storeAccounts(next)
}

function delegatedAccount(mailbox: DelegatedMailbox, token: string): DelegatedAccount | null {
  if (!isRecord(mailbox) || typeof mailbox.fullAddress !== 'string' || !mailbox.fullAddress) return null
  const email = mailbox.fullAddress
  return {
    email,
    token,
    name: text(mailbox.displayName) || localPart(email),
    domain: domainPart(email),
    mailboxId: text(mailbox.mailboxId),
    domainId: '',
    isDelegated: true,
    delegateId: text(mailbox.delegateId),
  }
}

/** Reloads the mailboxes delegated to the signed-in user; any failure leaves the list empty. */
async function refreshDelegatedMailboxes(): Promise<void> {
  ensureLoaded()
  const request = ++delegatedRequest
  if (!activeAccount.value) {
    delegated.value = []
    return
  }
  let next: DelegatedAccount[] = []
  try {
    const answer = await mailApi.getDelegatedMailboxes()
    const token = readStorage(SESSION_TOKEN_KEY) ?? ''
    const listed = Array.isArray(answer?.delegatedMailboxes) ? answer.delegatedMailboxes : []
    next = listed.map((mailbox) => delegatedAccount(mailbox, token)).filter((item) => item !== null)
  } catch {
    next = []
  }
  // An answer for a session that has changed meanwhile is stale.
  if (request === delegatedRequest) delegated.value = next
}

// ---------------------------------------------------------------- account tree expansion

/** An account without a stored choice is expanded when it is the active one. */
function isAccountExpanded(email: string): boolean {
  ensureLoaded()
  const stored = expansion.value[email]
  return typeof stored === 'boolean' ? stored : email === activeEmail.value
}

function setAccountExpanded(email: string, expanded: boolean): void {
  ensureLoaded()
  expansion.value = { ...expansion.value, [email]: expanded }
  writeJson(TREE_EXPANDED_KEY, expansion.value)
}

function toggleAccountExpanded(email: string): void {
  setAccountExpanded(email, !isAccountExpanded(email))
}

// ---------------------------------------------------------------- the store

export interface WebmailAccountsStore {
  /** The stored accounts, in the user's order. */
  accounts: ComputedRef<readonly WebmailAccount[]>
  activeAccount: ComputedRef<WebmailAccount | null>
  activeEmail: ComputedRef<string | null>
  /** Mailboxes delegated to the signed-in user, in the service's order; never stored. */
  delegatedAccounts: ComputedRef<readonly DelegatedAccount[]>
  /** Stored accounts followed by the delegated ones. */
  allAccounts: ComputedRef<readonly WebmailAccount[]>
  addAccount: (account: WebmailAccount) => void
  switchAccount: (email: string) => boolean
  signOut: (email: string) => void
  signOutAll: () => void
  setInboxUnread: (email: string, count: number) => void
  reorderAccounts: (from: number, to: number) => void
  refreshDelegatedMailboxes: () => Promise<void>
  isAccountExpanded: (email: string) => boolean
  setAccountExpanded: (email: string, expanded: boolean) => void
  toggleAccountExpanded: (email: string) => void
}

const store: WebmailAccountsStore = {
  accounts: computed(() => accounts.value),
  activeAccount,
  activeEmail,
  delegatedAccounts: computed(() => delegated.value),
  allAccounts,
  addAccount,
  switchAccount,
  signOut,
  signOutAll,
  setInboxUnread,
  reorderAccounts,
  refreshDelegatedMailboxes,
  isAccountExpanded,
  setAccountExpanded,
  toggleAccountExpanded,
}

export function useWebmailAccounts(): WebmailAccountsStore {
  ensureLoaded()
  return store
}
