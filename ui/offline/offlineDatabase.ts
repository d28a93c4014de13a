/**
 * The per-mailbox IndexedDB database: its name, schema and the one shared
 * connection per database. Upgrades only ever add what is missing, so a
 * database written by an older build keeps all of its records.
 */
import { openDB, type IDBPDatabase, type IDBPTransaction, type StoreNames } from 'idb'
import type { OfflineDbSchema, OfflineStoreName } from './offlineRecords'

export type OfflineDb = IDBPDatabase<OfflineDbSchema>

export const OFFLINE_DB_PREFIX = 'quorvel-mail-'
export const OFFLINE_DB_VERSION = 2
export const ANONYMOUS_MAILBOX = '__anon__'

interface StoreLayout {
  name: OfflineStoreName
  keyPath: string
  autoIncrement?: boolean
  indexes: Array<{ name: string; keyPath: string }>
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

function createMissing(db: IDBPDatabase<OfflineDbSchema>, transaction: UpgradeTransaction): void {
  const raw = db as unknown as IDBDatabase
  const rawTransaction = transaction as unknown as IDBTransaction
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
      upgrade: (db, _oldVersion, _newVersion, transaction) => createMissing(db, transaction),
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
