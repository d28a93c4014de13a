/**
 * The stored newest-first key of message records and the key ranges over the
 * ordered-read index. The index key is [folder, orderKey, id]: ascending index
 * order is newest first, equal dates keep the identifier order a whole-folder
 * read gives them, and records without a readable date come last — the same
 * order as sorting the folder by `receivedAt`. Adding the identifier makes
 * every index key unique, so a slice can resume exactly after the last record
 * it returned.
 */
import { receivedTime } from './messageOrder'

export const ORDER_INDEX = 'folderOrder'
export const ORDER_INDEX_KEY_PATH = ['folder', 'orderKey', 'id'] as const
/** Present in "meta" while records written before the index still lack their order key. */
export const ORDER_FILL_META_KEY = 'orderKeyFill'

export type OrderIndexKey = [string, number, string]

/** Minus the received time, so that ascending is newest first; no readable date sorts last. */
export function orderKeyOf(message: { receivedAt?: unknown }): number {
  const time = receivedTime(message)
  return time === Number.NEGATIVE_INFINITY ? Number.POSITIVE_INFINITY : -time
}

export function orderIndexKeyOf(record: { folder?: unknown; orderKey?: unknown; id?: unknown }): OrderIndexKey | null {
  if (typeof record.folder !== 'string' || typeof record.id !== 'string' || typeof record.orderKey !== 'number') {
    return null
  }
  return [record.folder, record.orderKey, record.id]
}

// An array sorts above every number and string, so [folder, []] lies above
// every key of the folder and [folder] below all of them.
const ABOVE: never[] = []

/** Every index entry of a folder. */
export function folderRange(folder: string): IDBKeyRange {
  return IDBKeyRange.bound([folder], [folder, ABOVE])
}

/** The entries of a folder after `after` (exclusive), for the next slice. */
export function folderRangeAfter(folder: string, after: OrderIndexKey | null): IDBKeyRange {
  return after ? IDBKeyRange.bound(after, [folder, ABOVE], true, false) : folderRange(folder)
}

/**
 * The entries of a folder received before `cutOff` (ms), leaving out the epoch
 * itself, as eviction has always done: a zero time stands for no real date.
 * Two ranges, above and below the key of time zero.
 */
export function olderThanRanges(folder: string, cutOff: number): IDBKeyRange[] {
  const ranges: IDBKeyRange[] = []
  if (cutOff > 0) {
    ranges.push(IDBKeyRange.bound([folder, -cutOff, ABOVE], [folder, 0], true, true))
    ranges.push(IDBKeyRange.bound([folder, 0, ABOVE], [folder, Number.POSITIVE_INFINITY], true, true))
  } else {
    ranges.push(IDBKeyRange.bound([folder, -cutOff, ABOVE], [folder, Number.POSITIVE_INFINITY], true, true))
  }
  return ranges
}
