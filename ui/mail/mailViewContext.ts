/**
 * What every part of the mail view works with: the active mailbox, the
 * service client, the sync engine, the layout, the folder memory, the
 * recently acted set and the notices. Built once by the view; tests build it
 * with a fake service.
 */
import type { MailApiService } from '@/api/mailApiService'
import type { MessageSummary } from '@/api/types'
import { resolveOfflineMode } from '@/offline/offlineMode'
import type { SyncEngine } from '@/offline/syncEngine'
import type { ConfirmationOptions } from '@/shell/useConfirmation'
import type { MailboxSettings } from '@/shell/useMailboxSettings'
import type { ToastAction } from '@/shell/useToasts'
import type { FolderMemory } from './folderMemory'
import { folderKey, serviceFolderName } from './folderNames'
import type { ReadMarks } from './readMarks'
import type { RecentlyActed } from './recentlyActed'
import type { MailLayoutState } from './useMailLayoutState'

export interface ActiveMailbox {
  email: string
  name: string
  domain: string
  mailboxId: string
  domainId: string
}

export type MailViewApi = Pick<
  MailApiService,
  | 'getMailbox'
  | 'getFolders'
  | 'getMessages'
  | 'getMessage'
  | 'getChangesSince'
  | 'getQuota'
  | 'listSubmissions'
  | 'setReadStatus'
  | 'setStarred'
  | 'setStarVariant'
  | 'moveMessage'
  | 'deleteMessage'
  | 'snoozeMessage'
  | 'unsnoozeMessage'
  | 'createBlock'
  | 'searchMessages'
>

export type MailViewSync = Pick<
  SyncEngine,
  'loadFolder' | 'streamFolder' | 'countFolder' | 'loadBody' | 'prefetchBodies' | 'evictOldMessages'
>

export interface MailViewToasts {
  success(title: string, message?: string): unknown
  successWithAction(title: string, action: ToastAction, message?: string): unknown
  error(title: string, message?: string): unknown
}

/** How a label request ended; `error` is the failure's message. */
export interface LabelOutcome {
  ok: boolean
  error: string | null
}

export interface MessageLabeller {
  applyLabel(messageId: string, slug: string): Promise<LabelOutcome>
  removeLabel(messageId: string, slug: string): Promise<LabelOutcome>
}

export interface MailViewContext {
  mailbox: () => ActiveMailbox
  api: MailViewApi
  sync: (mailboxId: string) => MailViewSync
  layout: MailLayoutState
  memory: FolderMemory
  recentlyActed: RecentlyActed
  readMarks: ReadMarks
  toasts: MailViewToasts
  confirm: (options: ConfirmationOptions) => Promise<boolean>
  setInboxUnread: (email: string, count: number) => void
  settings: () => MailboxSettings
  isDesktop: () => boolean
  triggerRefresh: () => void
  labels: (mailboxId: string) => MessageLabeller
  /** Hands listed senders and recipients to the address suggestions. */
  feedRecipients: (messages: readonly MessageSummary[]) => void
}

export function errorText(error: unknown, fallback = 'Please try again'): string {
  return error instanceof Error && error.message ? error.message : fallback
}

export function serviceName(context: MailViewContext, slug: string): string {
  return serviceFolderName(slug, context.layout.customFolders.value)
}

export function currentKey(context: MailViewContext): string {
  return folderKey(context.mailbox().mailboxId, context.layout.activeFolder.value)
}

/** The desktop keeps the whole mailbox locally in "full" mode. */
export function keepsWholeMailbox(context: MailViewContext): boolean {
  return context.isDesktop() && resolveOfflineMode(context.settings().offline) === 'full'
}

/** The list of the current folder as last shown: the memory's, else what the layout holds. */
export function currentList(context: MailViewContext): MessageSummary[] {
  return context.memory.get(currentKey(context)) ?? context.layout.messages.value
}

/** Takes messages out of the current folder's list, in memory and on screen. */
export function removeFromCurrentList(context: MailViewContext, ids: readonly string[]): void {
  const gone = new Set(ids)
  const remaining = currentList(context).filter((message) => !gone.has(message._id))
  context.memory.set(currentKey(context), remaining)
  context.layout.setMessages(remaining)
}

/** Shows the current folder's remembered list again, after its summaries changed. */
export function showCurrentList(context: MailViewContext): void {
  context.layout.setMessages(currentList(context))
}

/** Changes a folder's unread count; the Inbox's also becomes the account's stored count. */
export function adjustUnread(context: MailViewContext, slug: string, delta: number): void {
  const count = context.layout.adjustFolderUnread(slug, delta)
  if (slug === 'inbox') context.setInboxUnread(context.mailbox().email, count)
}

/** Every remembered summary with this identifier (a message can be listed under several folders). */
export function rememberedCopies(context: MailViewContext, id: string): MessageSummary[] {
  const copies: MessageSummary[] = []
  for (const [, list] of context.memory.entries()) {
    for (const message of list) if (message._id === id) copies.push(message)
  }
  return copies
}
