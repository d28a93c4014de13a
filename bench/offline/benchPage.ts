/**
 * Benchmark page: drives the real local mail store and sync engine in the
 * browser. The run script calls the functions on `window.offlineBench`.
 * The service client here never answers, so `loadFolder` times only the
 * local answer; nothing of this page is part of the product build.
 */
import { mapMessageSummary } from '@/api/summaryMapping'
import type { MessageSummary, WireMessageSummary } from '@/api/types'
import { sortNewestFirst } from '@/offline/messageOrder'
import { idbGetAllByIndex } from '@/offline/idbOperations'
import { deleteOfflineDb, offlineDbName, openOfflineDb } from '@/offline/offlineDatabase'
import type { CachedMessage } from '@/offline/offlineRecords'
import { getOfflineStore } from '@/offline/offlineStore'
import type { SyncServiceClient } from '@/offline/syncContext'
import { createSyncEngine, type SyncEngine } from '@/offline/syncEngine'

const WORDS = ['invoice', 'meeting', 'project', 'update', 'weekly', 'travel', 'report', 'contract', 'budget', 'lunch']
const NAMES = ['Ada Lovelace', 'Grace Hopper', 'Alan Turing', 'Edsger Dijkstra', 'Barbara Liskov', 'Ken Thompson']

function pick<T>(list: readonly T[], i: number): T {
  return list[i % list.length] as T
}

/** A summary shaped like what the service mapping produces, with realistic text lengths. */
function makeSummary(mailboxId: string, i: number, now: number): MessageSummary {
  const name = pick(NAMES, i * 7)
  const address = `${name.split(' ')[0]!.toLowerCase()}.${i % 97}@example.test`
  const receivedAt = new Date(now - i * 137_000).toISOString()
  const subject = `${pick(WORDS, i)} ${pick(WORDS, i * 3 + 1)} #${i}`
  return {
    _id: `${1_700_000_000 + i}.M${i}P1234.bench:2,S`,
    mailboxId,
    folder: 'inbox',
    messageId: `<bench-${i}@example.test>`,
    fromAddress: address,
    fromName: name,
    toAddresses: ['me@quorvel.test', `"Team" <team-${i % 13}@example.test>`],
    subject,
    preview: `Hello, here is the ${pick(WORDS, i * 5)} we talked about on the call; please review the attached notes and reply by Friday. ${i}`,
    hasAttachments: i % 9 === 0,
    attachmentCount: i % 9 === 0 ? 1 : 0,
    sizeBytes: 4_000 + (i % 50) * 100,
    labelSlugs: i % 11 === 0 ? ['work'] : [],
    isRead: i % 3 !== 0,
    isStarred: i % 17 === 0,
    isSpam: false,
    isDraft: false,
    hasDraft: false,
    threadId: `thread-${Math.floor(i / 3)}`,
    inReplyTo: '',
    receivedAt,
    createdAt: receivedAt,
  }
}

const never = <T>(): Promise<T> => new Promise<T>(() => undefined)
const silentService: SyncServiceClient = {
  getMessages: () => never(),
  getMessage: () => never(),
  downloadAttachment: () => never(),
  getRawMessage: () => never(),
}

/** The service's first page of 200 as it would answer for the seeded folder: the newest 200 messages. */
function firstPageOnService(mailboxId: string): WireMessageSummary[] {
  const now = Date.UTC(2025, 0, 1)
  return Array.from({ length: 200 }, (_, i) => {
    const message = makeSummary(mailboxId, i, now)
    return {
      filename: message._id,
      from: message.fromAddress,
      fromName: message.fromName,
      to: message.toAddresses,
      subject: message.subject,
      preview: message.preview,
      date: message.receivedAt,
      flags: { seen: message.isRead, flagged: message.isStarred },
      threadId: message.threadId,
    }
  })
}

function answeringService(mailboxId: string): SyncServiceClient {
  return {
    ...silentService,
    getMessages: async () => ({ messages: firstPageOnService(mailboxId), pagination: { total: 1_000_000 } }),
  }
}

function unreachableMapping(): MessageSummary {
  throw new Error('the silent service never answers, so nothing is mapped')
}

const engines = new Map<string, SyncEngine>()
function engineFor(mailboxId: string, answering = false): SyncEngine {
  const key = `${mailboxId}:${answering}`
  let engine = engines.get(key)
  if (!engine) {
    engine = createSyncEngine({
      mailboxId,
      store: getOfflineStore(mailboxId),
      api: answering ? answeringService(mailboxId) : silentService,
      offline: () => ({ enabled: true, syncDays: 30, downloadAttachments: false, mode: 'recent' }),
      accountEmail: () => null,
    })
    engines.set(key, engine)
  }
  return engine
}

async function timed<T>(run: () => Promise<T>): Promise<{ ms: number; value: T }> {
  const start = performance.now()
  const value = await run()
  return { ms: performance.now() - start, value }
}

/** A second, plain connection for the comparisons that bypass the store's wrappers. */
function openRaw(mailboxId: string): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(offlineDbName(mailboxId))
    request.onsuccess = () => resolve(request.result)
    request.onerror = () => reject(request.error)
  })
}

/**
 * Iterates the folder index with a cursor instead of one getAll, for comparison.
 * Plain request callbacks, so no promise per record weighs on the cursor.
 */
async function readFolderWithCursor(mailboxId: string, folder: string): Promise<CachedMessage[]> {
  const db = await openRaw(mailboxId)
  return new Promise<CachedMessage[]>((resolve, reject) => {
    const found: CachedMessage[] = []
    const request = db.transaction('messages').objectStore('messages').index('folder').openCursor(folder)
    request.onerror = () => reject(request.error)
    request.onsuccess = () => {
      const cursor = request.result
      if (!cursor) {
        db.close()
        resolve(found)
        return
      }
      found.push(cursor.value as CachedMessage)
      cursor.continue()
    }
  })
}

const bench = {
  /** The last answer, kept reachable so the heap can be measured while a page holds it. */
  held: null as unknown,

  async seed(mailboxId: string, count: number): Promise<number> {
    await deleteOfflineDb(mailboxId)
    const now = Date.UTC(2025, 0, 1)
    const messages = Array.from({ length: count }, (_, i) => makeSummary(mailboxId, i, now))
    const { ms } = await timed(() => getOfflineStore(mailboxId).putMessages(messages))
    return ms
  },

  /** The local answer of a folder load: read through the folder index and sort newest first. */
  async loadFolderLocal(mailboxId: string, keep: boolean): Promise<{ ms: number; count: number }> {
    const { ms, value } = await timed(() =>
      engineFor(mailboxId).loadFolder('inbox', 'INBOX', { perPage: 200, mapApiMessage: unreachableMapping }),
    )
    bench.held = keep ? value.fromCache : null
    return { ms, count: value.fromCache.length }
  },

  /** A whole folder refresh: the local answer, then the service's first page reconciled into the local copy. */
  async refreshCycle(mailboxId: string): Promise<{ ms: number; count: number }> {
    const { ms, value } = await timed(async () => {
      const result = await engineFor(mailboxId, true).loadFolder('inbox', 'INBOX', {
        perPage: 200,
        mapApiMessage: (message) => mapMessageSummary(message, { mailboxId, folder: 'inbox', variant: 'view' }),
      })
      return result.hydrate
    })
    return { ms, count: value?.messages.length ?? 0 }
  },

  async search(mailboxId: string, text: string, keep: boolean): Promise<{ ms: number; hits: number }> {
    const { ms, value } = await timed(() => getOfflineStore(mailboxId).searchMessages(text))
    bench.held = keep ? value : null
    return { ms, hits: value.length }
  },

  /** Where the local answer spends its time, and what the alternatives would cost. */
  async breakdown(mailboxId: string): Promise<Record<string, number>> {
    const read = await timed(() => idbGetAllByIndex(mailboxId, 'messages', 'folder', 'inbox'))
    const start = performance.now()
    sortNewestFirst(read.value)
    const sortMs = performance.now() - start
    const cursor = await timed(() => readFolderWithCursor(mailboxId, 'inbox'))
    const db = await openOfflineDb(mailboxId)
    const keysOnly = await timed(() => db.getAllKeysFromIndex('messages', 'folder', 'inbox'))
    const wholeStore = await timed(() => db.getAll('messages'))
    return {
      getAllMs: read.ms,
      sortMs,
      cursorMs: cursor.ms,
      keysOnlyMs: keysOnly.ms,
      wholeStoreMs: wholeStore.ms,
      count: read.value.length,
    }
  },

  release(): void {
    bench.held = null
  },

  async drop(mailboxId: string): Promise<void> {
    bench.held = null
    await deleteOfflineDb(mailboxId)
  },
}

declare global {
  interface Window {
    offlineBench: typeof bench
  }
}

window.offlineBench = bench
document.getElementById('status')!.textContent = 'ready'
