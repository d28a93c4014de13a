/**
 * The per-mailbox IndexedDB database: its name, schema and the one shared
 * connection per database. Upgrades only ever add what is missing, so a
 * database written by an older build keeps all of its records, and a
 * version-2 reader finds every store, index and field it knows unchanged.
 */
import { openDB, type IDBPDatabase, type IDBPTransaction, type StoreNames } from 'idb'
import { ORDER_FILL_META_KEY, ORDER_INDEX, ORDER_INDEX_KEY_PATH } from './folderOrder'
import { createSearchIndexStores } from './searchIndexSchema'
import type { OfflineDbSchema, OfflineStoreName } from './offlineRecords'

export type OfflineDb = IDBPDatabase<OfflineDbSchema>

export const OFFLINE_DB_PREFIX = 'quorvel-mail-'
/**
 * Version 3 adds the ordered-read index of folders (and the search index
 * stores) to the version-2 layout; nothing of version 2 is dropped or rewritten.
 */
export const OFFLINE_DB_VERSION = 3
export const ANONYMOUS_MAILBOX = '__anon__'

interface StoreLayout {
  name: OfflineStoreName
  keyPath: string
  autoIncrement?: boolean
  indexes: Array<{ name: string; keyPath: string | string[] }>
}

const SCHEMA: StoreLayout[] = [
  {
    name: 'messages',
    keyPath: 'id',
    indexes: [
      { name: 'folder', keyPath: 'folder' },
      { name: 'receivedAt', keyPath: 'receivedAt' },
      { name: 'threadId', keyPath: 'threadId' },
      { name: 'isRead', keyPath: 'isRead' },
      // Version 3: one ranged getAll returns a folder's newest records in order.
      { name: ORDER_INDEX, keyPath: [...ORDER_INDEX_KEY_PATH] },
    ],
  },
  { name: 'bodies', keyPath: 'id', indexes: [] },
  { name: 'attachments', keyPath: 'blobId', indexes: [{ name: 'messageId', keyPath: 'messageId' }] },
  { name: 'folders', keyPath: 'id', indexes: [] },
  { name: 'labels', keyPath: 'id', indexes: [] },
  { name: 'outbox', keyPath: 'id', autoIncrement: true, indexes: [] },
  { name: 'meta', keyPath: 'key', indexes: [] },
]

/** The key every per-mailbox object uses; no identifier means the anonymous mailbox. */
export function mailboxKey(mailboxId?: string | null): string {
  return mailboxId ? mailboxId : ANONYMOUS_MAILBOX
}

export function offlineDbName(mailboxId?: string | null): string {
  return OFFLINE_DB_PREFIX + mailboxKey(mailboxId)
}

function factory(): IDBFactory | null {
  try {
    const idb = (globalThis as { indexedDB?: IDBFactory }).indexedDB
    return idb && typeof idb.open === 'function' ? idb : null
  } catch {
    return null
  }
}

/** Whether the web view offers IndexedDB at all; any error while asking counts as no. */
export function isIndexedDbAvailable(): boolean {
  return factory() !== null
}

type UpgradeTransaction = IDBPTransaction<OfflineDbSchema, StoreNames<OfflineDbSchema>[], 'versionchange'>

function createMissing(raw: IDBDatabase, rawTransaction: IDBTransaction): void {
  for (const layout of SCHEMA) {
    const store = raw.objectStoreNames.contains(layout.name)
      ? rawTransaction.objectStore(layout.name)
      : raw.createObjectStore(layout.name, { keyPath: layout.keyPath, autoIncrement: layout.autoIncrement ?? false })
    for (const index of layout.indexes) {
      if (store.indexNames.contains(index.name)) continue
      try {
        store.createIndex(index.name, index.keyPath, { unique: false })
      } catch {
        // The database still opens; reads through a missing index find nothing.
      }
    }
  }
}

/**
 * Records written before version 3 lack the order key and so are missing from
 * the ordered-read index. The upgrade only notes that; the records gain the
 * key later in background slices, and reads take the whole-folder path until
 * the note is gone. A new database has nothing to fill.
 */
function noteOrderFill(rawTransaction: IDBTransaction, oldVersion: number): void {
  if (oldVersion === 0) return
  rawTransaction.objectStore('meta').put({ key: ORDER_FILL_META_KEY, value: 'pending' })
}

/**
 * Version 3's additions beyond the store table above, in one step so that all
 * of them land in the same upgrade. Each addition creates only what is
 * missing, on the raw database and upgrade transaction.
 */
function upgradeToVersion3(raw: IDBDatabase, rawTransaction: IDBTransaction, oldVersion: number): void {
  if (oldVersion >= 3) return
  noteOrderFill(rawTransaction, oldVersion)
  createSearchIndexStores(raw, rawTransaction)
}

function upgrade(db: IDBPDatabase<OfflineDbSchema>, oldVersion: number, transaction: UpgradeTransaction): void {
  const raw = db as unknown as IDBDatabase
  const rawTransaction = transaction as unknown as IDBTransaction
  createMissing(raw, rawTransaction)
  upgradeToVersion3(raw, rawTransaction, oldVersion)
}

/**
 * The database was written by a newer build, and the engine refuses to open
 * it at a lower version. Callers treat it as no local copy at all.
 */
export class NewerOfflineDbError extends Error {
  constructor(name: string) {
    super(`Offline DB ${name} was written by a newer version`)
    this.name = 'NewerOfflineDbError'
  }
}

const reportedNewer = new Set<string>()

function isVersionError(reason: unknown): boolean {
  return Boolean(reason && typeof reason === 'object' && 'name' in reason && reason.name === 'VersionError')
}

const connections = new Map<string, Promise<OfflineDb>>()

function errorOf(reason: unknown, fallback: string): Error {
  if (reason instanceof Error) return reason
  if (reason && typeof reason === 'object' && 'message' in reason && typeof reason.message === 'string') {
    return new Error(reason.message || fallback)
  }
  return new Error(fallback)
}

function forget(name: string, pending: Promise<OfflineDb>): void {
  if (connections.get(name) === pending) connections.delete(name)
}

function connect(name: string): Promise<OfflineDb> {
  let settled = false
  let pending!: Promise<OfflineDb>
  pending = new Promise<OfflineDb>((resolve, reject) => {
    const opening = openDB<OfflineDbSchema>(name, OFFLINE_DB_VERSION, {
      upgrade: (db, oldVersion, _newVersion, transaction) => upgrade(db, oldVersion, transaction),
      blocked: () => {
        if (settled) return
        settled = true
        forget(name, pending)
        reject(new Error('Offline DB open blocked'))
      },
      blocking: () => {
        // Another party wants a new version or a deletion: step aside at once.
        forget(name, pending)
        void opening.then((db) => db.close())
      },
      terminated: () => forget(name, pending),
    })
    opening.then(
      (db) => {
        if (settled) {
          // The caller was already told the open was blocked; nobody holds this connection.
          db.close()
          return
        }
        settled = true
        resolve(db)
      },
      (reason: unknown) => {
        forget(name, pending)
        if (settled) return
        settled = true
        if (isVersionError(reason)) {
          if (!reportedNewer.has(name)) {
            reportedNewer.add(name)
            console.warn('[mail/cache] local copy written by a newer version; working from the service alone:', name)
          }
          reject(new NewerOfflineDbError(name))
          return
        }
        reject(errorOf(reason, 'Failed to open offline DB'))
      },
    )
  })
  return pending
}

/** The shared connection of a mailbox's database, opening it on first use. */
export function openOfflineDb(mailboxId?: string | null): Promise<OfflineDb> {
  if (!isIndexedDbAvailable()) return Promise.reject(new Error('IndexedDB is not available'))
  const name = offlineDbName(mailboxId)
  let pending = connections.get(name)
  if (!pending) {
    pending = connect(name)
    connections.set(name, pending)
  }
  return pending
}

function closeConnection(name: string): void {
  const pending = connections.get(name)
  if (!pending) return
  connections.delete(name)
  pending.then(
    (db) => db.close(),
    () => undefined,
  )
}

/** Deletes a mailbox's database. A deletion blocked by another window counts as done: it finishes by itself later. */
export function deleteOfflineDb(mailboxId?: string | null): Promise<void> {
  return deleteByName(offlineDbName(mailboxId))
}

function deleteByName(name: string): Promise<void> {
  const idb = factory()
  if (!idb) return Promise.resolve()
  closeConnection(name)
  return new Promise<void>((resolve, reject) => {
    let request: IDBOpenDBRequest
    try {
      request = idb.deleteDatabase(name)
    } catch (reason) {
      reject(errorOf(reason, 'Failed to delete offline DB'))
      return
    }
    request.onsuccess = () => resolve()
    request.onblocked = () => resolve()
    request.onerror = () => reject(errorOf(request.error, 'Failed to delete offline DB'))
  })
}

/** Deletes every database of this client where the web view can list them; failures are ignored. */
export async function deleteAllOfflineDbs(): Promise<void> {
  const idb = factory()
  if (!idb || typeof idb.databases !== 'function') return
  let names: string[]
  try {
    const listed = await idb.databases()
    names = listed.map((info) => info.name ?? '').filter((name) => name.startsWith(OFFLINE_DB_PREFIX))
  } catch {
    return
  }
  await Promise.allSettled(names.map((name) => deleteByName(name)))
}
