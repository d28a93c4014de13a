/**
 * Folder reads whose cost follows what they return, not the size of the
 * folder: one getAll (or getAllKeys) over a key range of the ordered-read
 * index with a count. WebKitGTK pays one round trip per record for a cursor,
 * so ranged getAll is the only fast read there.
 *
 * Until the background fill has given every record its order key, each read
 * takes the whole-folder path instead (read the folder, sort it newest first,
 * cut out the slice); both paths give the same records in the same order.
 */
import {
  folderRangeAfter,
  folderRange,
  olderThanRanges,
  ORDER_INDEX,
  orderKeyOf,
  type OrderIndexKey,
} from './folderOrder'
import { openOfflineDb } from './offlineDatabase'
import type { CachedMessage } from './offlineRecords'
import { orderedReadsReady } from './orderKeyFill'

/** Where a record stands in its folder's newest-first order. */
export function orderPosition(record: { folder?: unknown; receivedAt?: unknown; id: string }): OrderIndexKey {
  return [typeof record.folder === 'string' ? record.folder : '', orderKeyOf(record), record.id]
}

function compareIds(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0
}

/** Newest first; equal dates in identifier order, as the folder index hands them out. */
export function compareOrder(a: OrderIndexKey, b: OrderIndexKey): number {
  if (a[1] !== b[1]) return a[1] < b[1] ? -1 : 1
  return compareIds(a[2], b[2])
}

async function wholeFolderNewestFirst(mailboxId: string, folder: string): Promise<CachedMessage[]> {
  const db = await openOfflineDb(mailboxId)
  const transaction = db.transaction('messages', 'readonly')
  if (!transaction.store.indexNames.contains('folder')) return []
  const records = await transaction.store.index('folder').getAll(folder)
  const keyed = records.map((record) => ({ record, position: orderPosition(record) }))
  keyed.sort((a, b) => compareOrder(a.position, b.position))
  return keyed.map((entry) => entry.record)
}

function after<T>(sorted: T[], position: (item: T) => OrderIndexKey, from: OrderIndexKey | null): T[] {
  if (!from) return sorted
  const start = sorted.findIndex((item) => compareOrder(position(item), from) > 0)
  return start < 0 ? [] : sorted.slice(start)
}

/**
 * Up to `count` records of a folder, newest first, starting after `from`
 * (the position of the last record of the slice before, or null for the newest).
 */
export async function readFolderSlice(
  mailboxId: string,
  folder: string,
  count: number,
  from: OrderIndexKey | null = null,
): Promise<CachedMessage[]> {
  if (!(count > 0)) return []
  if (!(await orderedReadsReady(mailboxId))) {
    return after(await wholeFolderNewestFirst(mailboxId, folder), orderPosition, from).slice(0, count)
  }
  const db = await openOfflineDb(mailboxId)
  return db.getAllFromIndex('messages', ORDER_INDEX, folderRangeAfter(folder, from), count)
}

/** The identifiers of the newest `count` records of a folder, newest first; the records are not read. */
export async function readNewestIds(mailboxId: string, folder: string, count: number): Promise<string[]> {
  if (!(count > 0)) return []
  if (!(await orderedReadsReady(mailboxId))) {
    return (await wholeFolderNewestFirst(mailboxId, folder)).slice(0, count).map((record) => record.id)
  }
  const db = await openOfflineDb(mailboxId)
  return db.getAllKeysFromIndex('messages', ORDER_INDEX, folderRange(folder), count)
}

/** How many records the folder holds, counted in the index. */
export async function countFolder(mailboxId: string, folder: string): Promise<number> {
  const db = await openOfflineDb(mailboxId)
  const transaction = db.transaction('messages', 'readonly')
  if (!transaction.store.indexNames.contains('folder')) return 0
  return transaction.store.index('folder').count(folder)
}

/**
 * The identifiers of a folder's records received before `cutOff` (ms). Records
 * without a readable date and those dated at the epoch are never among them.
 */
export async function readIdsOlderThan(mailboxId: string, folder: string, cutOff: number): Promise<string[]> {
  if (!(await orderedReadsReady(mailboxId))) {
    return (await wholeFolderNewestFirst(mailboxId, folder))
      .filter((record) => {
        const time = -orderKeyOf(record)
        return Number.isFinite(time) && time !== 0 && time < cutOff
      })
      .map((record) => record.id)
  }
  const db = await openOfflineDb(mailboxId)
  const transaction = db.transaction('messages', 'readonly')
  const index = transaction.store.index(ORDER_INDEX)
  const parts = await Promise.all(olderThanRanges(folder, cutOff).map((range) => index.getAllKeys(range)))
  return parts.flat()
}
