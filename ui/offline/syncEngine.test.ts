import 'fake-indexeddb/auto'
import { Blob as NodeBlob } from 'node:buffer'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { mapMessageSummary } from '@/api/summaryMapping'
import type { Attachment, MessageDetail, WireMessageSummary } from '@/api/types'
import type { OfflineSettings } from '@/shell/useMailboxSettings'
import { getOfflineStore, type OfflineStore } from './offlineStore'
import type { SyncServiceClient } from './syncContext'
import { createSyncEngine, type SyncEngine } from './syncEngine'
import { daysAgo, freshMailboxId, summary } from './testing/messageFixtures'

type FakeApi = { [K in keyof SyncServiceClient]: ReturnType<typeof vi.fn<SyncServiceClient[K]>> }

interface Harness {
  engine: SyncEngine
  store: OfflineStore
  api: FakeApi
  setOffline(next: Partial<OfflineSettings> | undefined): void
}

function harness(offline: Partial<OfflineSettings> | undefined = { enabled: true, syncDays: 30 }): Harness {
  const mailboxId = freshMailboxId('sync')
  const store = getOfflineStore(mailboxId)
  const api: FakeApi = {
    getMessages: vi.fn<SyncServiceClient['getMessages']>(),
    getMessage: vi.fn<SyncServiceClient['getMessage']>(),
    downloadAttachment: vi.fn<SyncServiceClient['downloadAttachment']>(),
    getRawMessage: vi.fn<SyncServiceClient['getRawMessage']>(async () => null),
  }
  let current: Partial<OfflineSettings> | undefined = offline
  const engine = createSyncEngine({
    mailboxId,
    store,
    api,
    offline: () => current as OfflineSettings | undefined,
    accountEmail: () => null,
  })
  return { engine, store, api, setOffline: (next) => (current = next) }
}

function wire(id: string, daysOld: number, extra: Partial<WireMessageSummary> = {}): WireMessageSummary {
  return { filename: id, subject: `Service ${id}`, date: daysAgo(daysOld), ...extra }
}

function page(messages: WireMessageSummary[], total?: number) {
  return { messages, pagination: total === undefined ? undefined : { total } }
}

function detail(message: MessageDetail) {
  return { message }
}

function blob(text: string): Blob {
  return new NodeBlob([text], { type: 'text/plain' }) as unknown as Blob
}

const mapInbox = (message: WireMessageSummary) => mapMessageSummary(message, { mailboxId: 'm', folder: 'inbox' })

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => undefined)
})

describe('loadFolder', () => {
  it('answers from the local copy, newest first, before it asks the service', async () => {
    const { engine, store, api } = harness()
    await store.putMessages([summary('old', { receivedAt: daysAgo(9) }), summary('new', { receivedAt: daysAgo(1) })])
    const readSpy = vi.spyOn(store, 'getFolderSlice')
    api.getMessages.mockResolvedValue(page([wire('new', 1), wire('old', 9)], 2))

    const result = await engine.loadFolder('inbox', 'INBOX', { perPage: 200, mapApiMessage: mapInbox })
    expect(result.fromCache.map((m) => m._id)).toEqual(['new', 'old'])
    expect(readSpy.mock.invocationCallOrder[0]).toBeLessThan(api.getMessages.mock.invocationCallOrder[0]!)
    expect(api.getMessages).toHaveBeenCalledWith(expect.any(String), { folder: 'INBOX', page: 1, perPage: 200 })

    const fresh = await result.hydrate
    expect(fresh?.total).toBe(2)
    expect(fresh?.messages.map((m) => m.subject)).toEqual(['Service new', 'Service old'])
    await result.written
    expect((await store.getMessage('new'))?.subject).toBe('Service new')
  })

  it('reconciles a page of 200 with a larger local folder', async () => {
    const { engine, store, api } = harness()
    // 250 local messages, local-0 the newest.
    await store.putMessages(Array.from({ length: 250 }, (_, i) => summary(`local-${i}`, { receivedAt: daysAgo(i + 1) })))
    await store.putBody('local-5', { text: 'moved away' })
    // The service's first page: the newest 200 minus local-5 (moved elsewhere), plus a new arrival.
    const onService = Array.from({ length: 200 }, (_, i) => i)
      .filter((i) => i !== 5)
      .map((i) => wire(`local-${i}`, i + 1, i === 0 ? { isRead: true } : {}))
    api.getMessages.mockResolvedValue(page([wire('arrived', 0), ...onService], 251))

    const result = await engine.loadFolder('inbox', 'INBOX', { perPage: 200, mapApiMessage: mapInbox })
    const fresh = await result.hydrate
    expect(fresh?.messages).toHaveLength(200)
    await result.written
    const local = new Set((await store.getMessagesByFolder('inbox')).map((m) => m.id))
    expect(local.has('local-5')).toBe(false)
    expect(await store.getBody('local-5')).toBeUndefined()
    expect(local.has('arrived')).toBe(true)
    expect(local.has('local-220')).toBe(true)
    expect(local.has('local-249')).toBe(true)
    expect(local.size).toBe(250)
    expect((await store.getMessage('local-0'))?.isRead).toBe(true)
  })

  it.each([
    { name: 'an empty page', pageNumber: 1, answer: page([], 0) },
    { name: 'a later page', pageNumber: 2, answer: page([wire('older', 400)], 3) },
  ])('removes nothing on $name', async ({ pageNumber, answer }) => {
    const { engine, store, api } = harness()
    await store.putMessages([summary('a', { receivedAt: daysAgo(1) }), summary('b', { receivedAt: daysAgo(2) })])
    api.getMessages.mockResolvedValue(answer)
    await (await engine.loadFolder('inbox', 'INBOX', { page: pageNumber, mapApiMessage: mapInbox })).written
    const ids = (await store.getMessagesByFolder('inbox')).map((m) => m.id)
    expect(ids).toEqual(expect.arrayContaining(['a', 'b']))
  })

  it('reads only the range a page covers, however large the folder', async () => {
    const readCounts: number[] = []
    for (const size of [300, 1500]) {
      const { engine, store, api } = harness()
      await store.putMessages(Array.from({ length: size }, (_, i) => summary(`m-${i}`, { receivedAt: daysAgo(i / 10) })))
      let recordsRead = 0
      const counting = <T extends unknown[]>(read: (...args: never[]) => Promise<T>) =>
        vi.fn(async (...args: never[]) => {
          const found = await read(...args)
          recordsRead += found.length
          return found
        })
      store.getFolderSlice = counting(store.getFolderSlice.bind(store)) as OfflineStore['getFolderSlice']
      store.getNewestIds = counting(store.getNewestIds.bind(store)) as OfflineStore['getNewestIds']
      store.getMessagesByFolder = counting(store.getMessagesByFolder.bind(store)) as OfflineStore['getMessagesByFolder']
      // The page drops m-3 (moved on the service) and brings a new arrival.
      const onService = Array.from({ length: 199 }, (_, i) => i).filter((i) => i !== 3).map((i) => wire(`m-${i}`, i / 10))
      api.getMessages.mockResolvedValue(page([wire('new', 0), wire('newer', 0), ...onService], size + 1))

      const result = await engine.loadFolder('inbox', 'INBOX', { perPage: 200, mapApiMessage: mapInbox })
      expect(result.fromCache).toHaveLength(200)
      await result.written
      expect(store.getMessagesByFolder).not.toHaveBeenCalled()
      readCounts.push(recordsRead)
      expect(await store.getMessage('m-3')).toBeUndefined()
      expect(await store.getMessage('m-199')).toBeUndefined()
      expect(await store.getMessage('m-200')).toBeDefined()
      expect(await store.countFolder('inbox')).toBe(size)
    }
    expect(readCounts[0]).toBe(400)
    expect(readCounts[1]).toBe(readCounts[0])
  }, 60_000)

  it('keeps the local answer and yields nothing when the service fails', async () => {
    const { engine, store, api } = harness()
    await store.putMessage(summary('kept'))
    api.getMessages.mockRejectedValue(new Error('offline'))
    const result = await engine.loadFolder('inbox', 'INBOX', { mapApiMessage: mapInbox })
    expect(result.fromCache.map((m) => m._id)).toEqual(['kept'])
    expect(await result.hydrate).toBeNull()
    expect(console.warn).toHaveBeenCalledWith('[mail/sync] network fetch failed:', expect.any(Error))
    expect(await store.getMessage('kept')).toBeDefined()
  })

  it('hands the page over before storing it, stores it as the service sent it, and writes one page at a time', async () => {
    const { engine, store, api } = harness()
    const putMessages = store.putMessages.bind(store)
    let open: () => void = () => undefined
    const gate = new Promise<void>((resolve) => (open = resolve))
    const writes = vi.spyOn(store, 'putMessages').mockImplementation(async (messages) => {
      await gate
      await putMessages(messages)
    })
    api.getMessages
      .mockResolvedValueOnce(page([wire('a', 1)], 1))
      .mockResolvedValueOnce(page([wire('a', 1, { subject: 'Renamed' })], 1))

    const first = await engine.loadFolder('inbox', 'INBOX', { mapApiMessage: mapInbox })
    const shown = await first.hydrate
    expect(shown?.messages.map((m) => m._id)).toEqual(['a'])
    // What the view does to the records it shows must not reach the local copy.
    Object.assign(shown!.messages[0]!, { isRead: true, bodyHtml: '<p>shown</p>' })
    const second = await engine.loadFolder('inbox', 'INBOX', { mapApiMessage: mapInbox })
    await second.hydrate
    await new Promise((resolve) => setTimeout(resolve, 10))
    expect(writes).toHaveBeenCalledTimes(1)
    expect(await store.getMessage('a')).toBeUndefined()

    open()
    await Promise.all([first.written, second.written])
    expect(writes).toHaveBeenCalledTimes(2)
    const stored = await store.getMessage('a')
    expect(stored?.subject).toBe('Renamed')
    expect(stored?.isRead).toBe(false)
    expect(stored?.bodyHtml).toBeUndefined()
  })

  it('writes only the messages of a page that changed', async () => {
    const { engine, store, api } = harness()
    const onService = [wire('a', 1), wire('b', 2), wire('c', 3)]
    api.getMessages.mockResolvedValue(page(onService, 3))
    await (await engine.loadFolder('inbox', 'INBOX', { mapApiMessage: mapInbox })).written
    const writes = vi.spyOn(store, 'putMessages')

    await (await engine.loadFolder('inbox', 'INBOX', { mapApiMessage: mapInbox })).written
    expect(writes).not.toHaveBeenCalled()

    api.getMessages.mockResolvedValue(page([onService[0]!, { ...onService[1]!, isRead: true }, onService[2]!], 3))
    await (await engine.loadFolder('inbox', 'INBOX', { mapApiMessage: mapInbox })).written
    expect(writes).toHaveBeenCalledTimes(1)
    expect(writes.mock.calls[0]![0].map((message) => message._id)).toEqual(['b'])
    expect((await store.getMessage('b'))?.isRead).toBe(true)
  })

  it('counts the page when the service gives no total, and still answers when the local write fails', async () => {
    const { engine, store, api } = harness()
    vi.spyOn(store, 'putMessages').mockRejectedValue(new Error('quota exceeded'))
    api.getMessages.mockResolvedValue(page([wire('a', 1), wire('b', 2)]))
    const result = await engine.loadFolder('inbox', 'INBOX', { mapApiMessage: mapInbox })
    expect((await result.hydrate)?.total).toBe(2)
    await expect(result.written).resolves.toBeUndefined()
    expect(console.warn).toHaveBeenCalledWith('[mail/sync] cache write failed:', expect.any(Error))
  })
})

describe('online-only mode', () => {
  it('neither reads nor writes the local copy', async () => {
    const { engine, store, api } = harness({ enabled: false, syncDays: 30, downloadAttachments: true })
    await store.putMessage(summary('local'))
    api.getMessages.mockResolvedValue(page([wire('a', 1)], 1))
    api.getMessage.mockResolvedValue(detail({ html: '<p>a</p>', text: 'a' }))
    api.downloadAttachment.mockResolvedValue({ blob: blob('file'), contentType: 'text/plain' })

    const folder = await engine.loadFolder('inbox', 'INBOX', { mapApiMessage: mapInbox })
    expect(folder.fromCache).toEqual([])
    expect((await folder.hydrate)?.messages.map((m) => m._id)).toEqual(['a'])
    const body = await engine.loadBody('a', 'INBOX')
    expect(body.fromCache).toBeNull()
    expect(await body.hydrate).toMatchObject({ html: '<p>a</p>' })
    await engine.prefetchBodies(['a'], 'INBOX')
    expect(await engine.downloadAttachment('blob-1', { messageId: 'a' })).toMatchObject({ fromCache: false })

    expect(api.getMessage).toHaveBeenCalledTimes(1)
    expect(await store.getStats()).toEqual({ messageCount: 1, bodyCount: 0, attachmentCount: 0 })
    expect(await store.getMessage('a')).toBeUndefined()
  })

  it('follows a change of the setting on the next call', async () => {
    const h = harness({ mode: 'online-only' } as OfflineSettings)
    h.api.getMessages.mockResolvedValue(page([wire('a', 1)], 1))
    await (await h.engine.loadFolder('inbox', 'INBOX', { mapApiMessage: mapInbox })).hydrate
    expect(await h.store.getMessage('a')).toBeUndefined()
    h.setOffline(undefined)
    await (await h.engine.loadFolder('inbox', 'INBOX', { mapApiMessage: mapInbox })).written
    expect(await h.store.getMessage('a')).toBeDefined()
  })
})

describe('loadBody', () => {
  it('answers from a stored body and still fetches and stores the service version', async () => {
    const { engine, store, api } = harness()
    await store.putBody('m1', { html: '<p>cached</p>', text: 'cached' })
    api.getMessage.mockResolvedValue(detail({ html: '<p>fresh</p>', attachments: [] }))
    const result = await engine.loadBody('m1', 'INBOX')
    expect(result.fromCache).toEqual({ html: '<p>cached</p>', text: 'cached', attachments: [] })
    expect(await result.hydrate).toEqual({ html: '<p>fresh</p>', text: '', attachments: [] })
    expect(api.getMessage).toHaveBeenCalledWith(expect.any(String), 'm1', 'INBOX')
    expect(await store.getBody('m1')).toMatchObject({ html: '<p>fresh</p>', text: '' })
  })

  it('carries the Cc list, headers and read-receipt address with the body, and keeps them with the stored body', async () => {
    const { engine, store, api } = harness()
    const details = {
      cc: [{ name: 'Cy', email: 'cy@example.test' }, 'dee@example.test'],
      headers: { 'Disposition-Notification-To': 'ann@example.test' },
      dispositionNotificationTo: 'ann@example.test',
    }
    api.getMessage.mockResolvedValue(
      detail({ text: 'hello', ...details, headers: { ...details.headers, 'X-Broken': 5 } } as unknown as MessageDetail),
    )
    const opened = await engine.loadBody('m1', 'INBOX')
    expect(await opened.hydrate).toEqual({ html: '', text: 'hello', attachments: [], ...details })
    await engine.prefetchBodies(['m2'], 'INBOX')

    api.getMessage.mockRejectedValue(new Error('offline'))
    for (const id of ['m1', 'm2']) {
      const { fromCache } = await engine.loadBody(id, 'INBOX')
      expect(fromCache).toEqual({ html: '', text: 'hello', attachments: [], ...details })
    }
  })

  it('has no local answer for a missing or empty body, and yields nothing when the fetch fails', async () => {
    const { engine, store, api } = harness()
    await store.putBody('empty', {})
    api.getMessage.mockRejectedValue(new Error('gone'))
    const result = await engine.loadBody('empty', 'INBOX')
    expect(result.fromCache).toBeNull()
    expect(await result.hydrate).toBeNull()
    expect(console.warn).toHaveBeenCalledWith('[mail/sync] body fetch failed:', expect.any(Error))
  })
})

describe('prefetchBodies', () => {
  it('peeks at the bodies not stored yet with at most three requests at a time', async () => {
    const { engine, store, api } = harness()
    await store.putBody('stored', { text: 'have it' })
    await store.putBody('blank', { html: '', text: '' })
    let inFlight = 0
    let peak = 0
    api.getMessage.mockImplementation(async (_mailbox, id) => {
      inFlight += 1
      peak = Math.max(peak, inFlight)
      await new Promise((resolve) => setTimeout(resolve, 5))
      inFlight -= 1
      if (id === 'broken') throw new Error('server error')
      return detail(id === 'no-content' ? {} : { html: `<p>${id}</p>` })
    })
    const ids = ['stored', 'blank', 'a', 'broken', 'b', 'no-content', 'c']
    await engine.prefetchBodies(ids, 'INBOX')

    const fetched = api.getMessage.mock.calls.map((call) => call[1])
    expect(fetched).toEqual(['blank', 'a', 'broken', 'b', 'no-content', 'c'])
    expect(api.getMessage.mock.calls.every((call) => call[4]?.peek === true)).toBe(true)
    expect(peak).toBe(3)
    for (const id of ['blank', 'a', 'b', 'c']) expect((await store.getBody(id))?.html).toBe(`<p>${id}</p>`)
    expect(await store.getBody('no-content')).toBeUndefined()
  })
})

describe('attachments', () => {
  it.each([
    { downloadAttachments: false, stored: false },
    { downloadAttachments: true, stored: true },
  ])('with downloadAttachments $downloadAttachments the file is stored: $stored', async ({ downloadAttachments, stored }) => {
    const { engine, store, api } = harness({ enabled: true, syncDays: 30, downloadAttachments })
    api.downloadAttachment.mockImplementation(async () => ({ blob: blob('file'), contentType: 'text/plain' }))
    const info = { messageId: 'm1', filename: 'a.txt', size: 4 }
    expect(await engine.downloadAttachment('blob-1', info)).toMatchObject({ contentType: 'text/plain', fromCache: false })
    const again = await engine.downloadAttachment('blob-1', info)
    expect(again.fromCache).toBe(stored)
    expect(api.downloadAttachment).toHaveBeenCalledTimes(stored ? 1 : 2)
    expect(api.downloadAttachment).toHaveBeenCalledWith(expect.any(String), 'blob-1', 'a.txt')
    expect(Boolean(await store.getAttachment('blob-1'))).toBe(stored)
  })

  it('serves a stored file after offline attachments were switched off, and needs a message to store one', async () => {
    const h = harness({ enabled: true, syncDays: 30, downloadAttachments: true })
    h.api.downloadAttachment.mockImplementation(async () => ({ blob: blob('file'), contentType: 'text/plain' }))
    await h.engine.downloadAttachment('kept', { messageId: 'm1' })
    await h.engine.downloadAttachment('orphan', {})
    h.setOffline({ enabled: true, syncDays: 30, downloadAttachments: false })
    const served = await h.engine.downloadAttachment('kept')
    expect(served.fromCache).toBe(true)
    expect(await served.blob.text()).toBe('file')
    expect(await h.store.getAttachment('orphan')).toBeUndefined()
  })

  it('passes a failed download on to the caller', async () => {
    const { engine, api } = harness()
    api.downloadAttachment.mockRejectedValue(new Error('Download failed: 404'))
    await expect(engine.downloadAttachment('missing')).rejects.toThrow('Download failed: 404')
  })

  it('prefetches the attachments of an opened message, skipping inline images and stored files', async () => {
    const { engine, store, api } = harness({ enabled: true, syncDays: 30, downloadAttachments: true })
    await store.putAttachment({ blobId: 'already', messageId: 'm1', blob: blob('x'), cachedAt: 1 })
    const attachments: Attachment[] = [
      { blobId: 'report', filename: 'report.pdf', contentType: 'application/pdf', size: 10 },
      { blobId: 'logo', filename: 'logo.png', contentType: 'image/png', size: 5, disposition: 'inline', contentId: 'logo@x' },
      { blobId: 'inline-no-cid', filename: 'note.txt', contentType: 'text/plain', size: 3, disposition: 'inline' },
      { blobId: '', filename: 'nothing', contentType: 'text/plain', size: 0 },
      { blobId: 'already', filename: 'old.txt', contentType: 'text/plain', size: 1 },
    ]
    api.getMessage.mockResolvedValue(detail({ html: '<p>hi</p>', attachments }))
    api.downloadAttachment.mockImplementation(async () => ({ blob: blob('data'), contentType: 'application/octet-stream' }))
    await (await engine.loadBody('m1', 'INBOX')).hydrate
    await vi.waitFor(async () => expect(await store.getAttachment('inline-no-cid')).toBeDefined())
    expect(api.downloadAttachment.mock.calls.map((call) => call[1]).sort()).toEqual(['inline-no-cid', 'report'])
    expect(await store.getAttachment('report')).toMatchObject({ messageId: 'm1', filename: 'report.pdf', size: 10 })
  })
})

describe('evictOldMessages', () => {
  it('follows the offline mode of the moment', async () => {
    const h = harness({ enabled: true, syncDays: 30, mode: 'full' })
    await h.store.putMessage(summary('ancient', { receivedAt: daysAgo(400) }))
    expect(await h.engine.evictOldMessages(30)).toBe(0)
    h.setOffline({ enabled: true, syncDays: 30, mode: 'recent' })
    expect(await h.engine.evictOldMessages(30)).toBe(1)
    expect(await h.store.getMessage('ancient')).toBeUndefined()
  })
})
