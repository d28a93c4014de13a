import 'fake-indexeddb/auto'
import { describe, expect, it, vi } from 'vitest'
import { mapMessageSummary } from '@/api/summaryMapping'
import type { MessageSummary, WireMessageSummary } from '@/api/types'
import { mergeFirstPage } from './folderMerge'
import { sortNewestFirst } from './messageOrder'
import { getOfflineStore } from './offlineStore'
import { createSyncEngine } from './syncEngine'
import { freshMailboxId, summary } from './testing/messageFixtures'

const hour = (n: number) => new Date(Date.UTC(2024, 0, 1) + n * 3_600_000).toISOString()

function wire(id: string, date: string, extra: Partial<WireMessageSummary> = {}): WireMessageSummary {
  return { filename: id, subject: `Service ${id}`, date, ...extra }
}

const LOCAL = [
  ...Array.from({ length: 30 }, (_, i) => summary(`m-${String(i).padStart(2, '0')}`, { receivedAt: hour(100 - i) })),
  summary('tie-b', { receivedAt: hour(90) }),
  summary('tie-a', { receivedAt: hour(90) }),
  summary('undated', { receivedAt: 'not a date' }),
]

const CASES: Array<{ name: string; page: WireMessageSummary[] }> = [
  { name: 'the same newest records', page: Array.from({ length: 10 }, (_, i) => wire(`m-0${i}`, hour(100 - i))) },
  {
    name: 'one moved away and two arrivals',
    page: [wire('new-1', hour(200)), wire('new-2', hour(150)), ...[0, 1, 3, 4, 5].map((i) => wire(`m-0${i}`, hour(100 - i)))],
  },
  {
    name: 'older records and a changed date on the page',
    page: [wire('m-00', hour(100)), wire('m-01', hour(10)), wire('tie-c', hour(90)), wire('old', hour(-5))],
  },
  { name: 'a dateless arrival', page: [wire('m-00', hour(100)), wire('nodate', 'garbage')] },
]

describe('the whole folder after a first page', () => {
  it.each(CASES)('$name: equals the local folder read after the write', async ({ page }) => {
    const mailboxId = freshMailboxId('merge')
    const store = getOfflineStore(mailboxId)
    await store.putMessages(LOCAL)
    const engine = createSyncEngine({
      mailboxId,
      store,
      api: {
        getMessages: vi.fn(async () => ({ messages: page, pagination: { total: page.length } })),
        getMessage: vi.fn(),
        downloadAttachment: vi.fn(),
        getRawMessage: vi.fn(),
      },
      offline: () => ({ enabled: true, mode: 'full', syncDays: 30, downloadAttachments: false }),
      accountEmail: () => null,
    })
    const map = (message: WireMessageSummary) => mapMessageSummary(message, { mailboxId, folder: 'inbox' })

    const result = await engine.loadFolder('inbox', 'INBOX', { perPage: 5, mapApiMessage: map })
    const local: MessageSummary[] = [...result.fromCache]
    await engine.streamFolder('inbox', { after: local[local.length - 1], onSlice: (slice) => local.push(...slice) })
    const fresh = await result.hydrate
    await result.written

    const merged = mergeFirstPage('inbox', local, fresh!.messages)
    const reread = sortNewestFirst(await store.getMessagesByFolder('inbox'))
    expect(merged.map((message) => message._id)).toEqual(reread.map((message) => message._id))
    expect(merged.map((message) => message.subject)).toEqual(reread.map((message) => message.subject))
  })
})
