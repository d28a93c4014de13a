/**
 * Hand-over point between the sync engine and the disk archive. The archive
 * registers a source of per-account archives here; the sync engine calls
 * `archiveFetchedBody` after every body it fetched from the service. With no
 * archive registered, or the archive switched off, nothing happens.
 */
import type { MessageSummary } from '@/api/types'
import type { OfflineSettings } from '@/shell/useMailboxSettings'
import type { OfflineStore } from './offlineStore'

export interface ArchivedBody {
  html: string
  text: string
}

/** The disk archive of one account, as the sync engine uses it. */
export interface MessageArchive {
  readonly available: boolean
  hasMessage(id: string): Promise<boolean> | boolean
  /** Saves once; reports its own failures and never rejects for them. */
  saveMessage(summary: MessageSummary, body: ArchivedBody, raw?: string): Promise<void>
}

/** Gives the archive of (mailbox, account address), or nothing where there is none. */
export type MessageArchiveSource = (mailboxId: string, accountEmail: string) => MessageArchive | null | undefined

let source: MessageArchiveSource | null = null

/** Registers the archive; returns a function that removes it again. */
export function registerMessageArchive(next: MessageArchiveSource): () => void {
  source = next
  return () => {
    if (source === next) source = null
  }
}

export interface ArchiveHookContext {
  mailboxId: string
  offline: OfflineSettings | undefined
  store: OfflineStore
  /** Address of the stored account of the mailbox; nothing for delegated mailboxes. */
  accountEmail(mailboxId: string): string | null
  /** The message's raw text from the service, or nothing. */
  fetchRaw(messageId: string): Promise<string | null | undefined>
}

async function archive(context: ArchiveHookContext, messageId: string, body: ArchivedBody): Promise<void> {
  const settings = context.offline?.archive
  if (!settings?.enabled || !settings.folderPath) return
  const email = context.accountEmail(context.mailboxId)
  if (!email || !source) return
  const target = source(context.mailboxId, email)
  if (!target?.available) return
  if (await target.hasMessage(messageId)) return
  const summary = await context.store.getMessage(messageId)
  if (!summary) return
  let raw: string | null | undefined
  try {
    raw = await context.fetchRaw(messageId)
  } catch {
    raw = undefined
  }
  await target.saveMessage(summary, body, raw ?? undefined)
}

/** Never rejects: the operation that triggers it does not wait for it. */
export async function archiveFetchedBody(
  context: ArchiveHookContext,
  messageId: string,
  body: ArchivedBody,
): Promise<void> {
  try {
    await archive(context, messageId, body)
  } catch (error) {
    console.warn('[mail/sync] archive write failed:', error)
  }
}
