/**
 * The stores of the local copy's search index. They join the database in the
 * same additive upgrade step as the copy's other version-3 additions; an
 * existing copy is marked for indexing in the background, and the index is
 * not used until that has finished.
 */

export const SEARCH_INDEX_STORE = 'searchIndex'
/** The meta entry that says whether every message of the copy has its index record. */
export const SEARCH_INDEX_META_KEY = 'searchIndexState'
export type SearchIndexState = 'pending' | 'complete'

export function createSearchIndexStores(db: IDBDatabase, transaction: IDBTransaction): void {
  if (db.objectStoreNames.contains(SEARCH_INDEX_STORE)) return
  db.createObjectStore(SEARCH_INDEX_STORE, { keyPath: 'id' })
  transaction.objectStore('meta').put({ key: SEARCH_INDEX_META_KEY, value: 'pending' satisfies SearchIndexState })
}
