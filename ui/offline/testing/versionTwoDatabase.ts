/** A database as a version-2 build left it, for the upgrade tests. */
import { offlineDbName } from '../offlineDatabase'

const VERSION_TWO_STORES: Array<{ name: string; keyPath: string; autoIncrement?: boolean; indexes: string[] }> = [
  { name: 'messages', keyPath: 'id', indexes: ['folder', 'receivedAt', 'threadId', 'isRead'] },
  { name: 'bodies', keyPath: 'id', indexes: [] },
  { name: 'attachments', keyPath: 'blobId', indexes: ['messageId'] },
  { name: 'folders', keyPath: 'id', indexes: [] },
  { name: 'labels', keyPath: 'id', indexes: [] },
  { name: 'outbox', keyPath: 'id', autoIncrement: true, indexes: [] },
  { name: 'meta', keyPath: 'key', indexes: [] },
]

/** Creates the version-2 layout and writes the given records as a version-2 build did (no order key). */
export async function writeVersionTwoDatabase(
  mailboxId: string,
  records: { messages?: object[]; bodies?: object[]; meta?: object[] },
): Promise<void> {
  const db = await new Promise<IDBDatabase>((resolve, reject) => {
    const request = indexedDB.open(offlineDbName(mailboxId), 2)
    request.onupgradeneeded = () => {
      for (const layout of VERSION_TWO_STORES) {
        const store = request.result.createObjectStore(layout.name, {
          keyPath: layout.keyPath,
          autoIncrement: layout.autoIncrement ?? false,
        })
        for (const index of layout.indexes) store.createIndex(index, index, { unique: false })
      }
    }
    request.onsuccess = () => resolve(request.result)
    request.onerror = () => reject(request.error)
  })
  const write = db.transaction(['messages', 'bodies', 'meta'], 'readwrite')
  for (const message of records.messages ?? []) write.objectStore('messages').put(message)
  for (const body of records.bodies ?? []) write.objectStore('bodies').put(body)
  for (const entry of records.meta ?? []) write.objectStore('meta').put(entry)
  await new Promise<void>((resolve, reject) => {
    write.oncomplete = () => resolve()
    write.onerror = () => reject(write.error)
  })
  db.close()
}
