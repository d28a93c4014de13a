/**
 * Low-level operations on a mailbox's database, each on the shared connection
 * and naming its store. Failures reject with the facility's own error, or a
 * fixed text when it gives none.
 */
import { unwrap, type IndexKey, type IndexNames, type StoreKey, type StoreValue } from 'idb'
import { openOfflineDb } from './offlineDatabase'
import type { OfflineDbSchema, OfflineStoreName } from './offlineRecords'

type Key<S extends OfflineStoreName> = StoreKey<OfflineDbSchema, S>
type Value<S extends OfflineStoreName> = StoreValue<OfflineDbSchema, S>

function asError(reason: unknown, fallback: string): Error {
  if (reason instanceof Error) return reason
  if (reason && typeof reason === 'object' && 'message' in reason && typeof reason.message === 'string' && reason.message) {
    return new Error(reason.message)
  }
  return new Error(fallback)
}

async function request<T>(run: () => Promise<T>): Promise<T> {
  try {
    return await run()
  } catch (reason) {
    throw asError(reason, 'IDB request failed')
  }
}

export async function idbGet<S extends OfflineStoreName>(
  mailboxId: string,
  store: S,
  key: Key<S>,
): Promise<Value<S> | undefined> {
  const db = await openOfflineDb(mailboxId)
  return request(() => db.get(store, key))
}

export async function idbPut<S extends OfflineStoreName>(mailboxId: string, store: S, value: Value<S>): Promise<void> {
  const db = await openOfflineDb(mailboxId)
  await request(() => db.put(store, value))
}

/**
 * Writes all records in one read-write transaction and settles when it
 * completes. The local copy is a copy of the service's mail, so the engine
 * need not flush each bulk write to disk before reporting it done: a write
 * lost to a power failure comes back with the next refresh.
 */
export async function idbPutMany<S extends OfflineStoreName>(
  mailboxId: string,
  store: S,
  values: ReadonlyArray<Value<S>>,
): Promise<void> {
  if (values.length === 0) return
  const db = unwrap(await openOfflineDb(mailboxId))
  await new Promise<void>((resolve, reject) => {
    let transaction: IDBTransaction
    try {
      transaction = db.transaction(store, 'readwrite', { durability: 'relaxed' })
    } catch (reason) {
      reject(asError(reason, 'IDB bulk put failed'))
      return
    }
    transaction.oncomplete = () => resolve()
    transaction.onerror = () => reject(asError(transaction.error, 'IDB bulk put failed'))
    transaction.onabort = () => reject(asError(transaction.error, 'IDB bulk put aborted'))
    const target = transaction.objectStore(store)
    try {
      for (const value of values) target.put(value)
    } catch (reason) {
      // A record that cannot be stored (no key, not cloneable) fails the whole batch.
      reject(asError(reason, 'IDB bulk put failed'))
      transaction.abort()
    }
  })
}

export async function idbDelete<S extends OfflineStoreName>(mailboxId: string, store: S, key: Key<S>): Promise<void> {
  const db = await openOfflineDb(mailboxId)
  await request(() => db.delete(store, key))
}

export async function idbGetAll<S extends OfflineStoreName>(mailboxId: string, store: S): Promise<Array<Value<S>>> {
  const db = await openOfflineDb(mailboxId)
  return request(() => db.getAll(store))
}

/** Records whose index has the given value; an index that does not exist gives an empty list. */
export async function idbGetAllByIndex<S extends OfflineStoreName, I extends IndexNames<OfflineDbSchema, S>>(
  mailboxId: string,
  store: S,
  index: I,
  value: IndexKey<OfflineDbSchema, S, I>,
): Promise<Array<Value<S>>> {
  const db = await openOfflineDb(mailboxId)
  return request(async () => {
    const transaction = db.transaction(store, 'readonly')
    if (!transaction.store.indexNames.contains(index)) return []
    return transaction.store.index(index).getAll(value)
  })
}

export async function idbClear(mailboxId: string, store: OfflineStoreName): Promise<void> {
  const db = await openOfflineDb(mailboxId)
  await request(() => db.clear(store))
}

export async function idbCount(mailboxId: string, store: OfflineStoreName): Promise<number> {
  const db = await openOfflineDb(mailboxId)
  return request(() => db.count(store))
}

export { deleteAllOfflineDbs, deleteOfflineDb, isIndexedDbAvailable, openOfflineDb } from './offlineDatabase'
