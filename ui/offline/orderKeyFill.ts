/**
 * Gives records written before version 3 their order key, in small slices in
 * the background, so that opening an older local copy never waits for it.
 * Until the fill has finished, folder reads take the whole-folder path, which
 * finds every record whether it has the key or not.
 */
import { ORDER_FILL_META_KEY, orderKeyOf } from './folderOrder'
import { openOfflineDb } from './offlineDatabase'
import type { CachedMessage } from './offlineRecords'

/** Records per fill transaction: small enough that no slice holds up the page. */
export const ORDER_FILL_SLICE = 500

type FillState = 'done' | Promise<void>

const states = new Map<string, FillState>()

function nextTurn(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0))
}

/** One slice: the next records by key after `after`, those without a key written back with it. */
async function fillSlice(mailboxId: string, after: string | null): Promise<string | null> {
  const db = await openOfflineDb(mailboxId)
  const transaction = db.transaction('messages', 'readwrite')
  const range = after === null ? undefined : IDBKeyRange.lowerBound(after, true)
  const records: CachedMessage[] = await transaction.store.getAll(range, ORDER_FILL_SLICE)
  for (const record of records) {
    if (typeof record.orderKey === 'number') continue
    void transaction.store.put({ ...record, orderKey: orderKeyOf(record) })
  }
  await transaction.done
  return records.length < ORDER_FILL_SLICE ? null : (records[records.length - 1]?.id ?? null)
}

async function fill(mailboxId: string): Promise<void> {
  let after: string | null = null
  do {
    after = await fillSlice(mailboxId, after)
    await nextTurn()
  } while (after !== null)
  const db = await openOfflineDb(mailboxId)
  await db.delete('meta', ORDER_FILL_META_KEY)
}

/**
 * Whether every record of the mailbox carries its order key. When it does not,
 * the fill is started (once) and the caller reads the whole-folder way.
 */
export async function orderedReadsReady(mailboxId: string): Promise<boolean> {
  const state = states.get(mailboxId)
  if (state === 'done') return true
  if (state) return false
  const db = await openOfflineDb(mailboxId)
  if (states.get(mailboxId) === 'done') return true
  if (!(await db.get('meta', ORDER_FILL_META_KEY))) {
    states.set(mailboxId, 'done')
    return true
  }
  if (states.has(mailboxId)) return false
  const running = fill(mailboxId).then(
    () => {
      states.set(mailboxId, 'done')
    },
    (error: unknown) => {
      // Tried again on the next read; until then reads take the whole-folder path.
      states.delete(mailboxId)
      console.warn('[mail/cache] order key fill failed:', error)
    },
  )
  states.set(mailboxId, running)
  return false
}

/** Settles when a running fill has finished (for tests and benchmarks). */
export async function orderKeyFillSettled(mailboxId: string): Promise<void> {
  const state = states.get(mailboxId)
  if (state && state !== 'done') await state
}

/** Forgets what is known of a mailbox's fill, after its database was deleted. */
export function forgetOrderKeyFill(mailboxId: string): void {
  states.delete(mailboxId)
}
