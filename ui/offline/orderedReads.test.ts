import 'fake-indexeddb/auto'
import { describe, expect, it, vi } from 'vitest'
import type { MessageSummary } from '@/api/types'
import { ORDER_FILL_META_KEY } from './folderOrder'
import { sortNewestFirst } from './messageOrder'
import { openOfflineDb } from './offlineDatabase'
import { getOfflineStore } from './offlineStore'
import { orderKeyFillSettled } from './orderKeyFill'
import { createSyncEngine, FOLDER_SLICE } from './syncEngine'
import { freshMailboxId, summary } from './testing/messageFixtures'
import { writeVersionTwoDatabase } from './testing/versionTwoDatabase'

/** Thousands of records in the in-memory IndexedDB take seconds on a busy machine. */
const SLOW_TEST_MS = 60_000

type Writer = 'this build' | 'version 2, before the fill' | 'version 2, after the fill'

/** A deterministic spread of dates: many equal, some unreadable, missing, at the epoch or before it. */
function mixedFolder(count: number): MessageSummary[] {
  const dates = [
    '2024-03-01T10:00:00Z',
    '2024-03-01T10:00:00Z',
    'not a date',
    '1970-01-01T00:00:00.000Z',
    '1969-12-31T23:00:00Z',
    '2023-11-05T08:30:00+02:00',
    '',
  ]
  return Array.from({ length: count }, (_, i) => {
    // Identifiers out of date order, so that ties show the identifier order.
    const id = `m-${(i * 7919) % 100_003}`
    const date = i % 5 === 0 ? dates[i % dates.length] : new Date(Date.UTC(2024, 0, 1) + (i % 977) * 3_600_000).toISOString()
    const message = summary(id, { receivedAt: date })
    if (i % 11 === 0) delete (message as Partial<MessageSummary>).receivedAt
    return message
  })
}

async function storeWith(writer: Writer, messages: MessageSummary[], extraFolder: MessageSummary[] = []) {
  const mailbox = freshMailboxId('ordered')
  const all = [...messages, ...extraFolder]
  if (writer === 'this build') {
    await getOfflineStore(mailbox).putMessages(all)
  } else {
    await writeVersionTwoDatabase(mailbox, { messages: all.map((message) => ({ ...message, id: message._id })) })
    if (writer === 'version 2, after the fill') {
      await getOfflineStore(mailbox).getFolderSlice('inbox', 1)
      await orderKeyFillSettled(mailbox)
    }
  }
  return { mailbox, store: getOfflineStore(mailbox) }
}

function engineFor(mailbox: string) {
  return createSyncEngine({
    mailboxId: mailbox,
    store: getOfflineStore(mailbox),
    api: { getMessages: vi.fn(), getMessage: vi.fn(), downloadAttachment: vi.fn(), getRawMessage: vi.fn() },
    offline: () => ({ enabled: true, mode: 'full', syncDays: 30, downloadAttachments: false }),
    accountEmail: () => null,
  })
}

const WRITERS: Writer[] = ['this build', 'version 2, before the fill', 'version 2, after the fill']
const FOLDERS = [
  { name: 'an empty folder', size: 0 },
  { name: 'one record', size: 1 },
  { name: 'equal, unreadable and missing dates', size: 40 },
  { name: 'more than one slice', size: FOLDER_SLICE + 437 },
]

describe('ordered folder reads', () => {
  describe.each(WRITERS)('records written by %s', (writer) => {
    it.each(FOLDERS)('$name: the newest page and the streamed folder keep the whole-folder order', async ({ size }) => {
      const messages = mixedFolder(size)
      const elsewhere = [summary('sent-1', { folder: 'sent' }), summary('inboxes', { folder: 'inboxes' })]
      const { mailbox, store } = await storeWith(writer, messages, elsewhere)
      const expected = sortNewestFirst(await store.getMessagesByFolder('inbox')).map((message) => message._id)
      expect(expected).toHaveLength(size)

      const firstPage = await store.getFolderSlice('inbox', 200)
      expect(firstPage.map((message) => message._id)).toEqual(expected.slice(0, 200))
      expect(await store.getNewestIds('inbox', 200)).toEqual(expected.slice(0, 200))
      expect(await store.countFolder('inbox')).toBe(size)

      const slices: string[][] = []
      const read = await engineFor(mailbox).streamFolder('inbox', {
        after: firstPage[firstPage.length - 1] ?? null,
        onSlice: (records) => slices.push(records.map((record) => record._id)),
      })
      expect(read).toBe(Math.max(0, size - 200))
      expect(slices.every((slice) => slice.length <= FOLDER_SLICE)).toBe(true)
      expect([...firstPage.map((message) => message._id), ...slices.flat()]).toEqual(expected)
    }, SLOW_TEST_MS)
  })

  it('fills the order key of version-2 records in the background and then reads through the index', async () => {
    const messages = mixedFolder(1234)
    const { mailbox, store } = await storeWith('version 2, before the fill', messages)
    const db = await openOfflineDb(mailbox)
    const before = await store.getFolderSlice('inbox', 50)
    await orderKeyFillSettled(mailbox)
    expect(await db.get('meta', ORDER_FILL_META_KEY)).toBeUndefined()
    const stored = await db.getAll('messages')
    expect(stored).toHaveLength(1234)
    expect(stored.every((record) => typeof record.orderKey === 'number')).toBe(true)
    // Nothing but the new field changed.
    const original = new Map(messages.map((message) => [message._id, message]))
    for (const record of stored) {
      const { orderKey: _orderKey, id: _id, ...rest } = record
      expect(rest).toEqual(original.get(record._id))
    }
    expect(await db.countFromIndex('messages', 'folderOrder')).toBe(1234)
    expect((await store.getFolderSlice('inbox', 50)).map((m) => m._id)).toEqual(before.map((m) => m._id))
  }, SLOW_TEST_MS)
})
