/**
 * What every sync operation of a mailbox works with: its local store, the
 * service client, its current offline setting and the stored accounts. The
 * setting is read on every call, so a change of mode applies to the next one.
 */
import type {
  DownloadedFile,
  GetMessageOptions,
  MessageDetailAnswer,
  MessagesAnswer,
  MessagesQuery,
} from '@/api/types'
import type { OfflineSettings } from '@/shell/useMailboxSettings'
import { resolveOfflineMode } from './offlineMode'
import type { OfflineStore } from './offlineStore'

/** The service operations the sync engine calls. */
export interface SyncServiceClient {
  getMessages(mailboxId: string, query: MessagesQuery): Promise<MessagesAnswer>
  getMessage(
    mailboxId: string,
    messageId: string,
    folder?: string,
    subfolder?: string,
    options?: GetMessageOptions,
  ): Promise<MessageDetailAnswer>
  downloadAttachment(mailboxId: string, attachmentId: string, filename?: string): Promise<DownloadedFile>
  getRawMessage(mailboxId: string, messageId: string): Promise<string | null | undefined>
}

export interface SyncContext {
  mailboxId: string
  store: OfflineStore
  api: SyncServiceClient
  offline(): OfflineSettings | undefined
  accountEmail(mailboxId: string): string | null
}

/** Whether this call may read and write the local copy. */
export function isCacheable(context: SyncContext): boolean {
  return context.store.available && resolveOfflineMode(context.offline()) !== 'online-only'
}
