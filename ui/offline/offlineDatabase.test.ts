import 'fake-indexeddb/auto'
import { describe, expect, it, vi } from 'vitest'
import {
  deleteAllOfflineDbs,
  deleteOfflineDb,
  NewerOfflineDbError,
  OFFLINE_DB_VERSION,
  offlineDbName,
  openOfflineDb,
} from './offlineDatabase'
import { ORDER_FILL_META_KEY } from './folderOrder'
import { getOfflineStore } from './offlineStore'
import { freshMailboxId, summary } from './testing/messageFixtures'
import { writeVersionTwoDatabase } from './testing/versionTwoDatabase'

/** Opens a database the way another window or an older build would. */
function openRaw(name: string, version: number, upgrade?: (db: IDBDatabase) => void): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(name, version)
    request.onupgradeneeded = () => upgrade?.(request.result)
    request.onsuccess = () => resolve(request.result)
    request.onerror = () => reject(request.error)
  })
}

function settle(request: IDBRequest): Promise<unknown> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result)
    request.onerror = () => reject(request.error)
  })
}

async function databaseNames(): Promise<string[]> {
  return (await indexedDB.databases()).map((info) => info.name ?? '')
}

describe('opening a mailbox database', () => {
  it('upgrades a version-1 database by adding what is missing and keeps its records', async () => {
    const mailbox = freshMailboxId()
    const old = await openRaw(offlineDbName(mailbox), 1, (db) => {
      const messages = db.createObjectStore('messages', { keyPath: 'id' })
      messages.createIndex('folder', 'folder')
      db.createObjectStore('bodies', { keyPath: 'id' })
    })
    const write = old.transaction(['messages', 'bodies'], 'readwrite')
    write.objectStore('messages').put({ id: 'm1', folder: 'inbox', threadId: 't1', receivedAt: '2024-01-01T00:00:00Z' })
    write.objectStore('bodies').put({ id: 'm1', html: '<p>kept</p>', text: 'kept', cachedAt: 1 })
    await new Promise((done) => (write.oncomplete = done))
    old.close()

    const db = await openOfflineDb(mailbox)
    expect(db.version).toBe(OFFLINE_DB_VERSION)
    expect([...db.objectStoreNames]).toEqual(
      expect.arrayContaining(['attachments', 'bodies', 'folders', 'labels', 'messages', 'meta', 'outbox']),
    )
    const messages = db.transaction('messages').store
    expect([...messages.indexNames].sort()).toEqual(['folder', 'folderOrder', 'isRead', 'receivedAt', 'threadId'])
    expect(await messages.index('threadId').getAll('t1')).toHaveLength(1)
    expect([...db.transaction('attachments').store.indexNames]).toEqual(['messageId'])
    expect(db.transaction('outbox').store.autoIncrement).toBe(true)
    expect(await db.get('bodies', 'm1')).toMatchObject({ html: '<p>kept</p>' })
  })

  it('hands every caller the same connection', async () => {
    const mailbox = freshMailboxId()
    const [first, second] = await Promise.all([openOfflineDb(mailbox), openOfflineDb(mailbox)])
    expect(first).toBe(second)
    expect(await openOfflineDb(mailbox)).toBe(first)
    expect(await openOfflineDb('')).toBe(await openOfflineDb('__anon__'))
    expect((await openOfflineDb(undefined)).name).toBe('quorvel-mail-__anon__')
  })

  it('steps aside when another party asks for a version change, and reopens afterwards', async () => {
    const mailbox = freshMailboxId()
    const first = await openOfflineDb(mailbox)
    await first.put('meta', { key: 'lastSync', value: 1 })
    // Another window deletes the database; it is not blocked by our connection.
    await settle(indexedDB.deleteDatabase(offlineDbName(mailbox)))
    const second = await openOfflineDb(mailbox)
    expect(second).not.toBe(first)
    expect(await second.get('meta', 'lastSync')).toBeUndefined()
  })

  it('fails a blocked open with its own message and tries again on the next call', async () => {
    const mailbox = freshMailboxId()
    const stubborn = await openRaw(offlineDbName(mailbox), 1)
    stubborn.onversionchange = null
    await expect(openOfflineDb(mailbox)).rejects.toThrow('Offline DB open blocked')
    stubborn.close()
    expect((await openOfflineDb(mailbox)).version).toBe(OFFLINE_DB_VERSION)
  })

  it('forgets a failed open', async () => {
    const mailbox = freshMailboxId()
    ;(await openRaw(offlineDbName(mailbox), 5)).close()
    await expect(openOfflineDb(mailbox)).rejects.toThrow()
    await settle(indexedDB.deleteDatabase(offlineDbName(mailbox)))
    expect((await openOfflineDb(mailbox)).version).toBe(OFFLINE_DB_VERSION)
  })
})

describe('the version-3 upgrade', () => {
  it('opens a version-2 copy with every store, index and record kept, and notes the order-key fill', async () => {
    const mailbox = freshMailboxId()
    const messages = [
      { ...summary('a', { folder: 'inbox' }), id: 'a' },
      { ...summary('b', { folder: 'sent', threadId: 't1' }), id: 'b' },
      { ...summary('c', { folder: 'work' }), id: 'c' },
    ]
    await writeVersionTwoDatabase(mailbox, {
      messages,
      bodies: [{ id: 'a', html: '<p>kept</p>', text: 'kept', cachedAt: 1 }],
      meta: [{ key: 'lastSync', value: 42 }],
    })

    const db = await openOfflineDb(mailbox)
    expect(db.version).toBe(3)
    for (const name of ['attachments', 'bodies', 'folders', 'labels', 'messages', 'meta', 'outbox']) {
      expect([...db.objectStoreNames]).toContain(name)
    }
    const store = db.transaction('messages').store
    expect([...store.indexNames]).toEqual(expect.arrayContaining(['folder', 'isRead', 'receivedAt', 'threadId']))
    expect(await store.getAll()).toEqual(messages)
    expect(await store.index('threadId').getAll('t1')).toHaveLength(1)
    expect(await db.get('bodies', 'a')).toMatchObject({ html: '<p>kept</p>' })
    expect(await db.get('meta', 'lastSync')).toEqual({ key: 'lastSync', value: 42 })
    expect(await db.get('meta', ORDER_FILL_META_KEY)).toEqual({ key: ORDER_FILL_META_KEY, value: 'pending' })
  })

  it('has nothing to fill in a new database', async () => {
    const db = await openOfflineDb(freshMailboxId())
    expect(await db.get('meta', ORDER_FILL_META_KEY)).toBeUndefined()
  })

  it('treats a database of a newer version as no local copy, logging once', async () => {
    const mailbox = freshMailboxId()
    ;(await openRaw(offlineDbName(mailbox), OFFLINE_DB_VERSION + 1)).close()
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    try {
      await expect(openOfflineDb(mailbox)).rejects.toBeInstanceOf(NewerOfflineDbError)
      const store = getOfflineStore(mailbox)
      expect(store.available).toBe(true)
      await expect(store.getMessagesByFolder('inbox')).resolves.toEqual([])
      expect(store.available).toBe(false)
      await expect(store.putMessages([summary('x')])).resolves.toBeUndefined()
      await expect(store.getStats()).resolves.toMatchObject({ messageCount: 0 })
      expect(warn).toHaveBeenCalledTimes(1)
      await store.destroy()
      expect(await databaseNames()).not.toContain(offlineDbName(mailbox))
    } finally {
      warn.mockRestore()
    }
  })
})

describe('deleting databases', () => {
  it('deletes a database while this page holds it open', async () => {
    const mailbox = freshMailboxId()
    await openOfflineDb(mailbox)
    await deleteOfflineDb(mailbox)
    expect(await databaseNames()).not.toContain(offlineDbName(mailbox))
  })

  it('counts a deletion blocked by another window as done', async () => {
    const mailbox = freshMailboxId()
    const otherWindow = await openRaw(offlineDbName(mailbox), 2)
    await expect(deleteOfflineDb(mailbox)).resolves.toBeUndefined()
    otherWindow.close()
  })

  it('deletes every database of this client and nothing else', async () => {
    const mailboxes = [freshMailboxId(), freshMailboxId()]
    await Promise.all(mailboxes.map((mailbox) => openOfflineDb(mailbox)))
    ;(await openRaw('someone-else', 1)).close()
    await deleteAllOfflineDbs()
    const names = await databaseNames()
    expect(names.filter((name) => name.startsWith('quorvel-mail-'))).toEqual([])
    expect(names).toContain('someone-else')
  })
})
