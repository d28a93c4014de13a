import 'fake-indexeddb/auto'
import { Blob as NodeBlob } from 'node:buffer'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { getOfflineStore } from './offlineStore'
import { freshMailboxId, summary } from './testing/messageFixtures'

// The page's own Blob does not survive the fake database's structured clone; Node's does.
function blob(text: string): Blob {
  return new NodeBlob([text], { type: 'text/plain' }) as unknown as Blob
}

function attachment(blobId: string, messageId: string) {
  return { blobId, messageId, filename: `${blobId}.txt`, contentType: 'text/plain', size: 4, blob: blob('data'), cachedAt: 1 }
}

afterEach(() => {
  vi.unstubAllGlobals()
})

describe('messages', () => {
  it('stores summaries keyed by _id under the database mailbox and reads them by folder and thread', async () => {
    const store = getOfflineStore(freshMailboxId())
    await store.putMessages([
      summary('a', { folder: 'inbox', threadId: 't1' }),
      summary('b', { folder: 'inbox', threadId: 't2' }),
      summary('c', { folder: 'sent', threadId: 't1' }),
    ])
    await store.putMessage(summary('b', { folder: 'archive', threadId: 't2' }))
    expect(await store.getMessage('a')).toMatchObject({ id: 'a', _id: 'a', mailboxId: store.mailboxId })
    expect((await store.getMessagesByFolder('inbox')).map((m) => m.id)).toEqual(['a'])
    expect((await store.getMessagesByFolder('archive')).map((m) => m.id)).toEqual(['b'])
    expect(await store.getMessagesByFolder('custom-empty')).toEqual([])
    expect((await store.getMessagesByThread('t1')).map((m) => m.id).sort()).toEqual(['a', 'c'])
    expect(await store.getMessage('missing')).toBeUndefined()
  })

  it('writes nothing for an empty list, and nothing of a batch with a record that cannot be stored', async () => {
    const store = getOfflineStore(freshMailboxId())
    await store.putMessages([])
    const broken = { ...summary('x'), _id: undefined } as unknown as ReturnType<typeof summary>
    await expect(store.putMessages([summary('ok'), broken])).rejects.toThrow()
    expect((await store.getStats()).messageCount).toBe(0)
  })

  it('deletes a message with its attachments and body, leaving other messages alone', async () => {
    const store = getOfflineStore(freshMailboxId())
    await store.putMessages([summary('m1'), summary('m2')])
    await store.putBody('m1', { html: '<p>one</p>', text: 'one' })
    await store.putBody('m2', { html: '<p>two</p>' })
    for (const record of [attachment('b1', 'm1'), attachment('b2', 'm1'), attachment('b3', 'm2')]) {
      await store.putAttachment(record)
    }
    await store.deleteMessage('m1')
    expect(await store.getMessage('m1')).toBeUndefined()
    expect(await store.getBody('m1')).toBeUndefined()
    expect(await store.getAttachment('b1')).toBeUndefined()
    expect(await store.getAttachment('b2')).toBeUndefined()
    expect(await store.getAttachment('b3')).toMatchObject({ messageId: 'm2' })
    expect(await store.getBody('m2')).toMatchObject({ html: '<p>two</p>', text: '' })
    expect(await (await store.getAttachment('b3'))!.blob.text()).toBe('data')

    await store.deleteAttachmentsForMessage('m2')
    expect(await store.getAttachment('b3')).toBeUndefined()
  })
})

describe('local search', () => {
  const messages = [
    summary('new', { folder: 'inbox', subject: 'Quarterly REPORT', receivedAt: '2024-03-01T00:00:00Z' }),
    summary('old', { folder: 'sent', preview: 'the report is attached', receivedAt: '2024-01-01T00:00:00Z' }),
    summary('mid', { folder: 'inbox', fromName: 'Report Bot', receivedAt: '2024-02-01T00:00:00Z' }),
    summary('addr', { folder: 'inbox', fromAddress: 'reports@corp.test', receivedAt: '2023-12-01T00:00:00Z' }),
    summary('archived', { folder: 'archive', subject: 'report in archive' }),
    summary('other', { folder: 'inbox', subject: 'Lunch' }),
  ]

  it.each([
    { text: '  Report ', limit: undefined, expected: ['new', 'mid', 'old', 'addr'] },
    { text: 'report', limit: 2, expected: ['new', 'mid'] },
    { text: 'CORP.TEST', limit: undefined, expected: ['addr'] },
    { text: 'nowhere', limit: undefined, expected: [] },
    { text: '   ', limit: undefined, expected: [] },
  ])('"$text" (limit $limit) finds $expected', async ({ text, limit, expected }) => {
    const store = getOfflineStore(freshMailboxId())
    await store.putMessages(messages)
    expect((await store.searchMessages(text, limit)).map((m) => m.id)).toEqual(expected)
  })
})

describe('bookkeeping', () => {
  it('counts the stores and adds the storage estimate only when the web view gives one', async () => {
    const store = getOfflineStore(freshMailboxId())
    await store.putMessages([summary('a'), summary('b')])
    await store.putBody('a', { text: 'hello' })
    expect(await store.getStats()).toEqual({ messageCount: 2, bodyCount: 1, attachmentCount: 0 })

    vi.stubGlobal('navigator', { storage: { estimate: async () => ({ usage: 2048, quota: 4096 }) } })
    expect(await store.getStats()).toMatchObject({ usedBytes: 2048, quotaBytes: 4096 })
    vi.stubGlobal('navigator', { storage: { estimate: () => Promise.reject(new Error('denied')) } })
    expect(await store.getStats()).not.toHaveProperty('usedBytes')
  })

  it('clear empties messages, bodies and attachments and forgets only the change-feed state', async () => {
    const store = getOfflineStore(freshMailboxId())
    await store.putMessage(summary('a'))
    await store.putBody('a', { text: 'hello' })
    await store.putAttachment(attachment('b1', 'a'))
    await store.setMeta('jmapState', 'state-1')
    await store.setMeta('lastSync', 123)
    await store.clear()
    expect(await store.getStats()).toEqual({ messageCount: 0, bodyCount: 0, attachmentCount: 0 })
    expect(await store.getMeta('jmapState')).toBeUndefined()
    expect(await store.getMeta('lastSync')).toBe(123)
  })

  it('destroy deletes the database; the next use starts empty', async () => {
    const store = getOfflineStore(freshMailboxId())
    await store.putMessage(summary('a'))
    await store.destroy()
    expect(await store.getMessage('a')).toBeUndefined()
  })
})

describe('without IndexedDB', () => {
  it('gives an inert store whose every operation succeeds without effect', async () => {
    vi.stubGlobal('indexedDB', undefined)
    const store = getOfflineStore(freshMailboxId())
    expect(store.available).toBe(false)
    await store.putMessages([summary('a')])
    await store.putMessage(summary('a'))
    await store.putBody('a', { text: 'x' })
    await store.putAttachment(attachment('b', 'a'))
    await store.setMeta('lastSync', 1)
    expect(await store.getMessage('a')).toBeUndefined()
    expect(await store.getMessagesByFolder('inbox')).toEqual([])
    expect(await store.getMessagesByThread('t')).toEqual([])
    expect(await store.searchMessages('subject')).toEqual([])
    expect(await store.getBody('a')).toBeUndefined()
    expect(await store.getAttachment('b')).toBeUndefined()
    expect(await store.getMeta('lastSync')).toBeUndefined()
    expect(await store.getStats()).toEqual({ messageCount: 0, bodyCount: 0, attachmentCount: 0 })
    await expect(
      Promise.all([store.deleteMessage('a'), store.deleteMessages(['a']), store.clear(), store.destroy()]),
    ).resolves.toBeDefined()
  })
})
