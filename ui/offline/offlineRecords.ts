/**
 * Records of a mailbox's local database, one interface per store, and the
 * schema type the `idb` wrappers check store names and keys against.
 */
import type { DBSchema } from 'idb'
import type { MessageSummary } from '@/api/types'
import type { BodyDetails } from './bodyDetails'
import type { OrderIndexKey } from './folderOrder'

/** A message summary as stored: `id` repeats `_id` as the key, `mailboxId` is the database's mailbox. */
export interface CachedMessage extends MessageSummary {
  id: string
  /**
   * Newest-first key derived from `receivedAt` (see folderOrder). Records
   * written before version 3 lack it until the background fill reaches them.
   */
  orderKey?: number
}

/** Bodies written before the details were kept have none of them. */
export interface CachedBody extends BodyDetails {
  /** The message's `_id`. */
  id: string
  html: string
  text: string
  /** Milliseconds since the epoch when written. */
  cachedAt: number
}

export interface CachedAttachment {
  blobId: string
  /** The `_id` of the message it belongs to (not its Message-ID header). */
  messageId: string
  filename?: string
  contentType?: string
  size?: number
  blob: Blob
  cachedAt: number
}

export interface MetaEntry {
  key: string
  value: unknown
}

export type QueuedActionType = 'send' | 'mark-read' | 'mark-unread' | 'archive' | 'label' | 'delete'

export interface QueuedAction {
  id?: number
  type: QueuedActionType
  payload: { url: string; method: string; body?: unknown; headers?: Record<string, string> }
  timestamp: number
  attempts: number
  lastError?: string
}

export interface KeyedRecord {
  id: string
  [member: string]: unknown
}

export interface OfflineDbSchema extends DBSchema {
  messages: {
    key: string
    value: CachedMessage
    // Booleans are no valid index keys, so "isRead" indexes nothing today; it is kept
    // because databases already carry it and no read goes through it.
    indexes: { folder: string; receivedAt: string; threadId: string; isRead: number; folderOrder: OrderIndexKey }
  }
  bodies: { key: string; value: CachedBody }
  attachments: { key: string; value: CachedAttachment; indexes: { messageId: string } }
  folders: { key: string; value: KeyedRecord }
  labels: { key: string; value: KeyedRecord }
  outbox: { key: number; value: QueuedAction }
  meta: { key: string; value: MetaEntry }
}

export type OfflineStoreName = 'messages' | 'bodies' | 'attachments' | 'folders' | 'labels' | 'outbox' | 'meta'
