/**
 * Benchmark page for the search of the local copy: drives the real local
 * store, its search index and the evaluator in the browser. The run script
 * calls the functions on `window.searchBench`; nothing of this page is part
 * of the product build.
 */
import type { MessageSummary } from '@/api/types'
import { idbPutMany } from '@/offline/idbOperations'
import { deleteOfflineDb } from '@/offline/offlineDatabase'
import type { CachedMessage } from '@/offline/offlineRecords'
import { getOfflineStore } from '@/offline/offlineStore'
import { getSearchIndex } from '@/offline/searchIndex'

const WORDS = ['invoice', 'meeting', 'project', 'update', 'weekly', 'travel', 'report', 'contract', 'budget', 'lunch']
const NAMES = ['Ada Lovelace', 'Grace Hopper', 'Alan Turing', 'Edsger Dijkstra', 'Barbara Liskov', 'Ken Thompson']
const FILLER =
  'Thanks for the notes from yesterday. I went through the figures again and the numbers for the second quarter look fine, ' +
  'but the travel costs need another look before we send anything out. Could you check the attached sheet and let me know ' +
  'whether the totals match what finance has? I would also like to move our weekly call to Thursday afternoon if that works. '

const pick = <T>(list: readonly T[], i: number): T => list[i % list.length] as T

function makeSummary(mailboxId: string, i: number, now: number): MessageSummary {
  const name = pick(NAMES, i * 7)
  const receivedAt = new Date(now - i * 137_000).toISOString()
  return {
    _id: `${1_700_000_000 + i}.M${i}P1234.bench:2,S`,
    mailboxId,
    folder: i % 10 === 0 ? 'sent' : i % 10 === 1 ? 'archive' : 'inbox',
    messageId: `<bench-${i}@example.test>`,
    fromAddress: `${name.split(' ')[0]!.toLowerCase()}.${i % 97}@example.test`,
    fromName: name,
    toAddresses: ['me@quorvel.test', `"Team" <team-${i % 13}@example.test>`],
    subject: `${pick(WORDS, i)} ${pick(WORDS, i * 3 + 1)} #${i}`,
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

function bodyText(i: number): string {
  // About 2 KB; one body in 500 holds the rare phrase.
  const rare = i % 500 === 0 ? ' The aurora borealis tickets are booked. ' : ' '
  return `${FILLER}${rare}${FILLER}${FILLER}Item ${i}: ${pick(WORDS, i * 11)}.${FILLER}`
}

/** Writes the copy straight into the database, as an older build would have left it: no index records. */
async function seed(mailboxId: string, count: number, bodies: number): Promise<{ ms: number }> {
  const started = performance.now()
  const now = Date.now()
  for (let start = 0; start < count; start += 1000) {
    const slice = []
    for (let i = start; i < Math.min(count, start + 1000); i++) {
      slice.push({ ...makeSummary(mailboxId, i, now), id: `${1_700_000_000 + i}.M${i}P1234.bench:2,S` } as CachedMessage)
    }
    await idbPutMany(mailboxId, 'messages', slice)
  }
  for (let start = 0; start < bodies; start += 500) {
    const slice = []
    for (let i = start; i < Math.min(bodies, start + 500); i++) {
      slice.push({ id: `${1_700_000_000 + i}.M${i}P1234.bench:2,S`, html: '', text: bodyText(i), cachedAt: now })
    }
    await idbPutMany(mailboxId, 'bodies', slice)
  }
  return { ms: performance.now() - started }
}

/** Longest stretch the page could not paint while `run` ran, from a frame loop. */
async function withGaps<T>(run: () => Promise<T>): Promise<{ result: T; ms: number; longestGapMs: number }> {
  let longest = 0
  let last = performance.now()
  let running = true
  const tick = () => {
    const at = performance.now()
    longest = Math.max(longest, at - last)
    last = at
    if (running) requestAnimationFrame(tick)
  }
  requestAnimationFrame(tick)
  const started = performance.now()
  const result = await run()
  const ms = performance.now() - started
  running = false
  return { result, ms, longestGapMs: longest }
}

async function buildIndex(mailboxId: string) {
  const index = getSearchIndex(mailboxId)
  index.forget()
  const { ms, longestGapMs, result } = await withGaps(() => index.prepare())
  return { ms, longestGapMs, ready: result }
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()))

/** From the search running to its rows painted: the local answer, the rows written into the page, the next frame. */
async function searchToPaint(mailboxId: string, text: string) {
  const started = performance.now()
  const found = (await getSearchIndex(mailboxId).search(text, 100)) ?? []
  const answerMs = performance.now() - started
  const list = document.getElementById('rows')!
  list.replaceChildren(
    ...found.map((message) => {
      const row = document.createElement('li')
      row.textContent = `${message.fromName} — ${message.subject} — ${message.receivedAt}`
      return row
    }),
  )
  await nextFrame()
  return { count: found.length, answerMs, paintedMs: performance.now() - started }
}

/** A refresh's page of 200 written to the copy: with the index following it, and the bare write for comparison. */
async function reconcilePage(mailboxId: string) {
  const now = Date.now()
  const page = Array.from({ length: 200 }, (_, i) => ({ ...makeSummary(mailboxId, i, now), subject: `refreshed ${i}` }))
  const indexedStarted = performance.now()
  await getOfflineStore(mailboxId).putMessages(page)
  const indexedMs = performance.now() - indexedStarted
  const bareStarted = performance.now()
  await idbPutMany(
    mailboxId,
    'messages',
    page.map((summary) => ({ ...summary, id: summary._id }) as CachedMessage),
  )
  const bareMs = performance.now() - bareStarted
  return { indexedMs, bareMs }
}

async function drop(mailboxId: string): Promise<void> {
  getSearchIndex(mailboxId).forget()
  await deleteOfflineDb(mailboxId)
}

declare global {
  interface Window {
    searchBench: Record<string, (...args: never[]) => unknown>
  }
}

window.searchBench = { seed, buildIndex, searchToPaint, reconcilePage, drop } as Window['searchBench']
document.getElementById('status')!.textContent = 'ready'
