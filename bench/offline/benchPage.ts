/**
 * Benchmark page: drives the real local mail store and sync engine in the
 * browser. The run script calls the functions on `window.offlineBench`.
 * The service client here never answers, so `loadFolder` times only the
 * local answer; nothing of this page is part of the product build.
 */
import { mapMessageSummary } from '@/api/summaryMapping'
import type { MessageSummary, WireMessageSummary } from '@/api/types'
import { bulkWriteSlice } from '@/offline/bulkWriteSlice'
import { orderKeyOf } from '@/offline/folderOrder'
import { sortNewestFirst } from '@/offline/messageOrder'
import { idbGetAllByIndex, idbPutMany } from '@/offline/idbOperations'
import { deleteOfflineDb } from '@/offline/offlineDatabase'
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
      // "full": the mode in which the desktop keeps and lists whole folders.
      offline: () => ({ enabled: true, syncDays: 30, downloadAttachments: false, mode: 'full' }),
      accountEmail: () => null,
    })
    engines.set(key, engine)
  }
  return engine
}

/**
 * The longest stretch the page's thread was kept from running a timer: a
 * chain of zero-delay timers notes the largest gap between two of them. It
 * bounds the longest task (plus the engine's timer clamp of about 4 ms) in
 * both engines, where the long-task API exists only in Chromium.
 */
function startGapProbe(): () => number {
  let longest = 0
  let last = performance.now()
  let running = true
  const tick = () => {
    const now = performance.now()
    longest = Math.max(longest, now - last)
    last = now
    if (running) setTimeout(tick, 0)
  }
  setTimeout(tick, 0)
  return () => {
    running = false
    longest = Math.max(longest, performance.now() - last)
    return longest
  }
}

async function timed<T>(run: () => Promise<T>): Promise<{ ms: number; longestGapMs: number; value: T }> {
  const stopProbe = startGapProbe()
  const start = performance.now()
  const value = await run()
  const ms = performance.now() - start
  return { ms, longestGapMs: stopProbe(), value }
}

const FIRST_PAGE = 200

/** Summaries number `from` to `from + count - 1`, newest first. */
function seedMessages(mailboxId: string, count: number, from = 0): MessageSummary[] {
  const now = Date.UTC(2025, 0, 1)
  return Array.from({ length: count }, (_, i) => makeSummary(mailboxId, from + i, now))
}

const bench = {
  /** The last answer, kept reachable so the heap can be measured while a page holds it. */
  held: null as unknown,

  /** Fills the Inbox through `putMessages`, as the backfill and reconciles write. */
  async seed(
    mailboxId: string,
    count: number,
    from = 0,
  ): Promise<{ ms: number; longestGapMs: number; slice: number }> {
    if (from === 0) await deleteOfflineDb(mailboxId)
    const messages = seedMessages(mailboxId, count, from)
    const { ms, longestGapMs } = await timed(() => getOfflineStore(mailboxId).putMessages(messages))
    return { ms, longestGapMs, slice: bulkWriteSlice() }
  },

  /** The same write with a given slice size (the whole list in one transaction for `count`), to choose the size. */
  async writeInSlices(mailboxId: string, count: number, slice: number): Promise<{ ms: number; longestGapMs: number }> {
    await deleteOfflineDb(mailboxId)
    const messages = seedMessages(mailboxId, count)
    const stored = (message: MessageSummary): CachedMessage => ({
      ...message,
      id: message._id,
      mailboxId,
      orderKey: orderKeyOf(message),
    })
    const { ms, longestGapMs } = await timed(async () => {
      for (let start = 0; start < messages.length; start += slice) {
        await idbPutMany(mailboxId, 'messages', messages.slice(start, start + slice).map(stored))
      }
    })
    await deleteOfflineDb(mailboxId)
    return { ms, longestGapMs }
  },

  /** The local answer of a folder load: the newest page through the ordered index. */
  async loadFolderLocal(mailboxId: string, keep: boolean): Promise<{ ms: number; count: number }> {
    const { ms, value } = await timed(() =>
      engineFor(mailboxId).loadFolder('inbox', 'INBOX', { perPage: FIRST_PAGE, mapApiMessage: unreachableMapping }),
    )
    bench.held = keep ? value.fromCache : null
    return { ms, count: value.fromCache.length }
  },

  /** The local answer as the previous build gave it: the whole folder through the "folder" index, sorted. */
  async wholeFolderAnswer(mailboxId: string): Promise<{ ms: number; longestGapMs: number; count: number }> {
    const { ms, longestGapMs, value } = await timed(async () =>
      sortNewestFirst(await idbGetAllByIndex(mailboxId, 'messages', 'folder', 'inbox')),
    )
    return { ms, longestGapMs, count: value.length }
  },

  /** The work of a 30-second refresh: the local answer, then the service's page of 200 reconciled into the local copy. */
  async refreshCycle(mailboxId: string): Promise<{ ms: number; longestGapMs: number; count: number }> {
    const { ms, longestGapMs, value } = await timed(async () => {
      const result = await engineFor(mailboxId, true).loadFolder('inbox', 'INBOX', {
        perPage: FIRST_PAGE,
        mapApiMessage: (message) => mapMessageSummary(message, { mailboxId, folder: 'inbox', variant: 'view' }),
      })
      const page = await result.hydrate
      await result.written
      return page
    })
    return { ms, longestGapMs, count: value?.messages.length ?? 0 }
  },

  /** "Full" mode: the newest page, then the rest of the folder in slices, newest to oldest. */
  async streamWholeFolder(mailboxId: string): Promise<{ ms: number; longestGapMs: number; count: number; slices: number }> {
    let slices = 0
    const { ms, longestGapMs, value } = await timed(async () => {
      const engine = engineFor(mailboxId)
      const { fromCache } = await engine.loadFolder('inbox', 'INBOX', { perPage: FIRST_PAGE, mapApiMessage: unreachableMapping })
      const folder: MessageSummary[] = [...fromCache]
      await engine.streamFolder('inbox', {
        after: fromCache[fromCache.length - 1] ?? null,
        onSlice: (slice) => {
          slices += 1
          folder.push(...slice)
        },
      })
      return folder
    })
    return { ms, longestGapMs, count: value.length, slices }
  },

  /** The number of records of the folder, counted in the index. */
  async countFolder(mailboxId: string): Promise<{ ms: number; count: number }> {
    const { ms, value } = await timed(() => getOfflineStore(mailboxId).countFolder('inbox'))
    return { ms, count: value }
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
