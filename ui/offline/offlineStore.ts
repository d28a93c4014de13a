/**
 * The local mail store of one mailbox: summaries by folder and thread, bodies,
 * attachment contents and bookkeeping values. Without IndexedDB the store is
 * inert: reads find nothing and writes succeed without effect, so callers
 * never need a separate code path.
 */
import type { MessageSummary } from '@/api/types'
import {
  idbClear,
  idbCount,
  idbDelete,
  idbGet,
  idbGetAllByIndex,
  idbPut,
  idbPutMany,
} from './idbOperations'
import { deleteOfflineDb, isIndexedDbAvailable, mailboxKey, NewerOfflineDbError, openOfflineDb } from './offlineDatabase'
import { orderKeyOf, type OrderIndexKey } from './folderOrder'
import { countFolder, readFolderSlice, readIdsOlderThan, readNewestIds } from './orderedReads'
import { bulkWriteSlice } from './bulkWriteSlice'
import { bodyDetails, type BodyDetails } from './bodyDetails'
import { searchLocalMessages } from './localSearch'
import { withSearchIndex } from './searchIndexHooks'
import type { CachedAttachment, CachedBody, CachedMessage } from './offlineRecords'

export interface OfflineStats {
  messageCount: number
  bodyCount: number
  attachmentCount: number
  /** Bytes the web view reports in use; absent when it gives no estimate. */
  usedBytes?: number
  quotaBytes?: number
}

export interface BodyContent extends BodyDetails {
  html?: string
  text?: string
}

export interface OfflineStore {
  readonly mailboxId: string
  readonly available: boolean
  putMessage(summary: MessageSummary): Promise<void>
  /**
   * Writes in slices of one transaction each, sized for the web engine: one
   * transaction for a whole mailbox keeps the page busy for seconds.
   */
  putMessages(summaries: readonly MessageSummary[]): Promise<void>
  getMessage(id: string): Promise<CachedMessage | undefined>
  getMessagesByFolder(folder: string): Promise<CachedMessage[]>
  /**
   * Up to `count` records of a folder, newest `receivedAt` first (no readable
   * date last), starting after the position `from` of the last record of the
   * slice before. Costs what it returns, not the size of the folder.
   */
  getFolderSlice(folder: string, count: number, from?: OrderIndexKey | null): Promise<CachedMessage[]>
  /** The identifiers of a folder's newest `count` records, newest first. */
  getNewestIds(folder: string, count: number): Promise<string[]>
  countFolder(folder: string): Promise<number>
  /** The identifiers of a folder's records received before `cutOff` (ms), dateless ones never. */
  getIdsOlderThan(folder: string, cutOff: number): Promise<string[]>
  getMessagesByThread(threadId: string): Promise<CachedMessage[]>
  searchMessages(text: string, limit?: number): Promise<CachedMessage[]>
  /** Removes the message's attachments, its body and its record, in that order. */
  deleteMessage(id: string): Promise<void>
  /** Deletes one message after the other. */
  deleteMessages(ids: readonly string[]): Promise<void>
  putBody(id: string, body: BodyContent): Promise<void>
  getBody(id: string): Promise<CachedBody | undefined>
  putAttachment(record: CachedAttachment): Promise<void>
  getAttachment(blobId: string): Promise<CachedAttachment | undefined>
  deleteAttachmentsForMessage(id: string): Promise<void>
  getMeta(key: string): Promise<unknown>
  setMeta(key: string, value: unknown): Promise<void>
  getStats(): Promise<OfflineStats>
  /** Empties messages, bodies and attachments, then forgets the change-feed state. */
  clear(): Promise<void>
  destroy(): Promise<void>
}

async function storageEstimate(): Promise<Pick<OfflineStats, 'usedBytes' | 'quotaBytes'>> {
  try {
    const storage = typeof navigator === 'undefined' ? undefined : navigator.storage
    if (!storage || typeof storage.estimate !== 'function') return {}
    const { usage, quota } = await storage.estimate()
    return { usedBytes: usage, quotaBytes: quota }
  } catch {
    return {}
  }
}

/** A summary as the store writes it: keyed by `_id`, with the database's mailbox and its order key. */
export function storedMessage(summary: MessageSummary, mailboxKey: string): CachedMessage {
  return { ...summary, id: summary._id, mailboxId: mailboxKey, orderKey: orderKeyOf(summary) }
}

function createIndexedDbStore(key: string): OfflineStore {
  const stored = (summary: MessageSummary): CachedMessage => storedMessage(summary, key)

  async function deleteMessage(id: string): Promise<void> {
    const db = await openOfflineDb(key)
    const transaction = db.transaction(['attachments', 'bodies', 'messages'], 'readwrite')
    const attachments = transaction.objectStore('attachments')
    try {
      const blobIds = attachments.indexNames.contains('messageId')
        ? await attachments.index('messageId').getAllKeys(id)
        : []
      await Promise.all([
        ...blobIds.map((blobId) => attachments.delete(blobId)),
        transaction.objectStore('bodies').delete(id),
        transaction.objectStore('messages').delete(id),
        transaction.done,
      ])
    } catch (reason) {
      throw reason instanceof Error ? reason : new Error('IDB request failed')
    }
  }

  async function deleteAttachmentsForMessage(id: string): Promise<void> {
    const attachments = await idbGetAllByIndex(key, 'attachments', 'messageId', id)
    for (const attachment of attachments) await idbDelete(key, 'attachments', attachment.blobId)
  }

  const store: OfflineStore = {
    mailboxId: key,
    available: true,
    putMessage: (summary) => idbPut(key, 'messages', stored(summary)),
    async putMessages(summaries) {
      const slice = bulkWriteSlice()
      for (let start = 0; start < summaries.length; start += slice) {
        await idbPutMany(key, 'messages', summaries.slice(start, start + slice).map(stored))
      }
    },
    getMessage: (id) => idbGet(key, 'messages', id),
    getMessagesByFolder: (folder) => idbGetAllByIndex(key, 'messages', 'folder', folder),
    getFolderSlice: (folder, count, from) => readFolderSlice(key, folder, count, from ?? null),
    getNewestIds: (folder, count) => readNewestIds(key, folder, count),
    countFolder: (folder) => countFolder(key, folder),
    getIdsOlderThan: (folder, cutOff) => readIdsOlderThan(key, folder, cutOff),
    getMessagesByThread: (threadId) => idbGetAllByIndex(key, 'messages', 'threadId', threadId),
    searchMessages: (text, limit) => searchLocalMessages(store.getMessagesByFolder, text, limit),
    deleteMessage,
    async deleteMessages(ids) {
      for (const id of ids) await deleteMessage(id)
    },
    putBody: (id, body) =>
      idbPut(key, 'bodies', {
        id,
        html: body.html ?? '',
        text: body.text ?? '',
        ...bodyDetails(body),
        cachedAt: Date.now(),
      }),
    getBody: (id) => idbGet(key, 'bodies', id),
    putAttachment: (record) => idbPut(key, 'attachments', record),
    getAttachment: (blobId) => idbGet(key, 'attachments', blobId),
    deleteAttachmentsForMessage,
    async getMeta(metaKey) {
      return (await idbGet(key, 'meta', metaKey))?.value
    },
    setMeta: (metaKey, value) => idbPut(key, 'meta', { key: metaKey, value }),
    async getStats() {
      const [messageCount, bodyCount, attachmentCount] = await Promise.all([
        idbCount(key, 'messages'),
        idbCount(key, 'bodies'),
        idbCount(key, 'attachments'),
      ])
      return { messageCount, bodyCount, attachmentCount, ...(await storageEstimate()) }
    },
    async clear() {
      await Promise.all([idbClear(key, 'messages'), idbClear(key, 'bodies'), idbClear(key, 'attachments')])
      await idbDelete(key, 'meta', 'jmapState')
    },
    destroy: () => deleteOfflineDb(key),
  }
  return store
}

function createInertStore(key: string): OfflineStore {
  const nothing = async (): Promise<undefined> => undefined
  const none = async (): Promise<CachedMessage[]> => []
  const done = async (): Promise<void> => undefined
  return {
    mailboxId: key,
    available: false,
    putMessage: done,
    putMessages: done,
    getMessage: nothing,
    getMessagesByFolder: none,
    getFolderSlice: none,
    getNewestIds: async () => [],
    countFolder: async () => 0,
    getIdsOlderThan: async () => [],
    getMessagesByThread: none,
    searchMessages: none,
    deleteMessage: done,
    deleteMessages: done,
    putBody: done,
    getBody: nothing,
    putAttachment: done,
    getAttachment: nothing,
    deleteAttachmentsForMessage: done,
    getMeta: nothing,
    setMeta: done,
    getStats: async () => ({ messageCount: 0, bodyCount: 0, attachmentCount: 0 }),
    clear: done,
    destroy: done,
  }
}

type StoreOperation = Exclude<keyof OfflineStore, 'mailboxId' | 'available'>

/**
 * A database written by a newer build cannot be opened by this one. From the
 * first time that shows, the store behaves exactly as if the web view had no
 * IndexedDB: callers work from the service alone and show no error. Deleting
 * the database (sign-out) still works.
 */
function withNewerDatabaseFallback(real: OfflineStore, inert: OfflineStore): OfflineStore {
  let newer = false
  const guarded = {
    mailboxId: real.mailboxId,
    get available() {
      return !newer
    },
    destroy: real.destroy,
  } as OfflineStore
  const operations = (Object.keys(inert) as Array<keyof OfflineStore>).filter(
    (name): name is StoreOperation => name !== 'mailboxId' && name !== 'available' && name !== 'destroy',
  )
  for (const name of operations) {
    const viaDatabase = real[name] as (...args: unknown[]) => Promise<unknown>
    const withoutDatabase = inert[name] as (...args: unknown[]) => Promise<unknown>
    ;(guarded as unknown as Record<string, unknown>)[name] = async (...args: unknown[]) => {
      if (newer) return withoutDatabase(...args)
      try {
        return await viaDatabase(...args)
      } catch (reason) {
        if (!(reason instanceof NewerOfflineDbError)) throw reason
        newer = true
        return withoutDatabase(...args)
      }
    }
  }
  return guarded
}

const stores = new Map<string, OfflineStore>()

/** The local store of a mailbox, created on first use and kept for the life of the page. */
export function getOfflineStore(mailboxId?: string | null): OfflineStore {
  const key = mailboxKey(mailboxId)
  let store = stores.get(key)
  if (!store) {
    store = isIndexedDbAvailable()
      ? withNewerDatabaseFallback(withSearchIndex(createIndexedDbStore(key)), createInertStore(key))
      : createInertStore(key)
    stores.set(key, store)
  }
  return store
}
