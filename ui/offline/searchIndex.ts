/**
 * The search index of a mailbox's local copy: one record per stored message
 * in the "searchIndex" store, kept in step with every write and removal of
 * the copy, and loaded into memory for searching once it is complete.
 *
 * A copy written before the index existed is indexed in the background in
 * small slices that never hold up the page; until every message has its
 * record the index answers nothing and the service alone answers searches.
 */
import type { IDBPDatabase } from 'idb'
import type { MessageSummary } from '@/api/types'
import { openOfflineDb } from './offlineDatabase'
import type { CachedBody, CachedMessage } from './offlineRecords'
import { evaluateSearch, UnsupportedSearchError } from './searchEvaluator'
import { searchDocumentOf, withBody, type SearchDocument, type StoredBody } from './searchDocument'
import { SEARCH_INDEX_META_KEY, SEARCH_INDEX_STORE, type SearchIndexState } from './searchIndexSchema'
import { SearchIndexMemory } from './searchIndexMemory'

/** Records per background slice: small enough that one slice never stalls the page. */
export const INDEX_SLICE = 200

type Db = IDBPDatabase<unknown>

const pause = () => new Promise<void>((resolve) => setTimeout(resolve, 0))

export interface MailboxSearchIndex {
  /** Matching records of the copy, newest first; null while the index cannot answer. */
  search(text: string, limit: number): Promise<CachedMessage[] | null>
  /** Builds or loads the index in the background; resolves when it can answer (false when it cannot). */
  prepare(): Promise<boolean>
  readonly ready: boolean
  afterPutMessages(summaries: readonly MessageSummary[]): Promise<void>
  afterPutBody(id: string, body: StoredBody): Promise<void>
  afterDelete(ids: readonly string[]): Promise<void>
  afterClear(): Promise<void>
  /** The database is gone: drop what is in memory. */
  forget(): void
}

function hasIndexStore(db: Db): boolean {
  return db.objectStoreNames.contains(SEARCH_INDEX_STORE)
}

export function createSearchIndex(mailboxKey: string, open: () => Promise<Db> = () => openOfflineDb(mailboxKey) as unknown as Promise<Db>): MailboxSearchIndex {
  const memory = new SearchIndexMemory()
  let loaded = false
  /** The connection the memory was loaded through; another one may mean the database was deleted meanwhile. */
  let loadedFrom: Db | null = null
  let preparing: Promise<boolean> | null = null
  let generation = 0

  async function database(): Promise<Db | null> {
    const db = await open()
    return hasIndexStore(db) ? db : null
  }

  /** Writes index records for every stored message that lacks one, a slice per transaction. */
  async function indexExistingCopy(db: Db): Promise<void> {
    let after: IDBValidKey | undefined
    for (;;) {
      const transaction = db.transaction(['messages', 'bodies', SEARCH_INDEX_STORE], 'readwrite')
      const range = after === undefined ? undefined : IDBKeyRange.lowerBound(after, true)
      const messages = (await transaction.objectStore('messages').getAll(range, INDEX_SLICE)) as CachedMessage[]
      const index = transaction.objectStore(SEARCH_INDEX_STORE)
      const bodies = transaction.objectStore('bodies')
      await Promise.all(
        messages.map(async (message) => {
          if ((await index.getKey(message.id)) !== undefined) return
          const body = (await bodies.get(message.id)) as CachedBody | undefined
          await index.put(searchDocumentOf(message, body))
        }),
      )
      await transaction.done
      if (messages.length < INDEX_SLICE) return
      after = messages[messages.length - 1].id
      await pause()
    }
  }

  async function loadIntoMemory(db: Db, mine: number): Promise<boolean> {
    let after: IDBValidKey | undefined
    for (;;) {
      const range = after === undefined ? undefined : IDBKeyRange.lowerBound(after, true)
      const documents = (await db.getAll(SEARCH_INDEX_STORE, range, INDEX_SLICE * 5)) as SearchDocument[]
      if (mine !== generation) return false
      // A record written meanwhile by a hook is newer than the slice read before it.
      for (const document of documents) if (!memory.has(document.id)) memory.put(document)
      if (documents.length < INDEX_SLICE * 5) return true
      after = documents[documents.length - 1].id
      await pause()
    }
  }

  async function build(): Promise<boolean> {
    const mine = generation
    const db = await database()
    if (!db) return false
    const state = (await db.get('meta', SEARCH_INDEX_META_KEY)) as { value?: SearchIndexState } | undefined
    if (state?.value !== 'complete') {
      await indexExistingCopy(db)
      await db.put('meta', { key: SEARCH_INDEX_META_KEY, value: 'complete' satisfies SearchIndexState })
    }
    if (!(await loadIntoMemory(db, mine))) return false
    loaded = true
    loadedFrom = db
    return true
  }

  function prepare(): Promise<boolean> {
    if (loaded) return Promise.resolve(true)
    if (!preparing) {
      preparing = build().catch((error: unknown) => {
        console.warn('[mail/cache] search index build failed:', error)
        return false
      })
      void preparing.then((ready) => {
        if (!ready) preparing = null
      })
    }
    return preparing
  }

  async function readRecords(ids: readonly string[]) {
    const found = new Map<string, { document?: SearchDocument; message?: CachedMessage }>()
    const db = await database()
    if (!db || ids.length === 0) return found
    const transaction = db.transaction([SEARCH_INDEX_STORE, 'messages'], 'readonly')
    const index = transaction.objectStore(SEARCH_INDEX_STORE)
    const messages = transaction.objectStore('messages')
    await Promise.all(
      ids.map(async (id) => {
        const [document, message] = await Promise.all([index.get(id), messages.get(id)])
        found.set(id, { document: document as SearchDocument | undefined, message: message as CachedMessage | undefined })
      }),
    )
    return found
  }

  /** Sign-out deletes the database without this object: a new database starts without a complete index. */
  async function stillCurrent(): Promise<void> {
    if (!loaded) return
    const db = await database()
    if (db === loadedFrom) return
    const state = db ? ((await db.get('meta', SEARCH_INDEX_META_KEY)) as { value?: SearchIndexState } | undefined) : undefined
    if (db && state?.value === 'complete') loadedFrom = db
    else forget()
  }

  async function search(text: string, limit: number): Promise<CachedMessage[] | null> {
    await stillCurrent()
    if (!loaded) {
      void prepare()
      return null
    }
    let ids: string[]
    try {
      ids = await evaluateSearch(
        text,
        {
          newestFirst: () => memory.newestFirst(),
          bodyWordOrdinals: (word, prefix) => memory.bodyWordOrdinals(word, prefix),
          loadStored: readRecords,
        },
        limit,
      )
    } catch (error) {
      if (error instanceof UnsupportedSearchError) return null
      throw error
    }
    const records = await readRecords(ids)
    // A record removed while the search ran is simply left out.
    return ids.map((id) => records.get(id)?.message).filter((message): message is CachedMessage => message !== undefined)
  }

  async function afterPutMessages(summaries: readonly MessageSummary[]): Promise<void> {
    const db = await database()
    if (!db || summaries.length === 0) return
    const transaction = db.transaction([SEARCH_INDEX_STORE, 'bodies'], 'readwrite')
    const index = transaction.objectStore(SEARCH_INDEX_STORE)
    const bodies = transaction.objectStore('bodies')
    const written: SearchDocument[] = []
    await Promise.all(
      summaries.map(async (summary) => {
        const before = (await index.get(summary._id)) as SearchDocument | undefined
        // A summary rewrite keeps the body words already indexed.
        const body = before?.hasBody ? undefined : ((await bodies.get(summary._id)) as CachedBody | undefined)
        let document = searchDocumentOf(summary, body)
        if (before?.hasBody) document = { ...document, body: before.body, hasBody: true, cc: before.cc ?? '' }
        await index.put(document)
        written.push(document)
      }),
    )
    await transaction.done
    for (const document of written) memory.put(document, false)
  }

  async function afterPutBody(id: string, body: StoredBody): Promise<void> {
    const db = await database()
    if (!db) return
    const transaction = db.transaction([SEARCH_INDEX_STORE, 'messages'], 'readwrite')
    const index = transaction.objectStore(SEARCH_INDEX_STORE)
    const before = (await index.get(id)) as SearchDocument | undefined
    const message = before ? undefined : ((await transaction.objectStore('messages').get(id)) as CachedMessage | undefined)
    const base = before ?? (message ? searchDocumentOf(message) : undefined)
    if (!base) {
      await transaction.done
      return
    }
    const document = withBody(base, body)
    await index.put(document)
    await transaction.done
    memory.put(document, true)
  }

  async function afterDelete(ids: readonly string[]): Promise<void> {
    const db = await database()
    if (!db || ids.length === 0) return
    const transaction = db.transaction(SEARCH_INDEX_STORE, 'readwrite')
    await Promise.all([...ids.map((id) => transaction.store.delete(id)), transaction.done])
    for (const id of ids) memory.remove(id)
  }

  async function afterClear(): Promise<void> {
    const db = await database()
    if (!db) return
    await db.clear(SEARCH_INDEX_STORE)
    memory.clear()
  }

  function forget(): void {
    generation += 1
    memory.clear()
    loaded = false
    loadedFrom = null
    preparing = null
  }

  return {
    search,
    prepare,
    get ready() {
      return loaded
    },
    afterPutMessages,
    afterPutBody,
    afterDelete,
    afterClear,
    forget,
  }
}

const indexes = new Map<string, MailboxSearchIndex>()

/** The search index of a mailbox's copy, one per mailbox key for the life of the page. */
export function getSearchIndex(mailboxKey: string): MailboxSearchIndex {
  let index = indexes.get(mailboxKey)
  if (!index) {
    index = createSearchIndex(mailboxKey)
    indexes.set(mailboxKey, index)
  }
  return index
}
