import 'fake-indexeddb/auto'
import { describe, expect, it } from 'vitest'
import { getOfflineStore } from './offlineStore'
import { getSearchIndex } from './searchIndex'
import { freshMailboxId, summary } from './testing/messageFixtures'
import { writeVersionTwoDatabase } from './testing/versionTwoDatabase'

const at = (day: number) => new Date(Date.UTC(2024, 0, day, 12)).toISOString()

async function ids(mailboxId: string, text: string): Promise<string[] | null> {
  const found = await getSearchIndex(mailboxId).search(text, 100)
  return found === null ? null : found.map((message) => message._id)
}

async function readyStore() {
  const mailboxId = freshMailboxId('search')
  const store = getOfflineStore(mailboxId)
  await store.putMessages([
    summary('m1', { subject: 'Quarterly report', fromName: 'Anna Müller', fromAddress: 'anna@example.test', receivedAt: at(1), preview: 'numbers inside' }),
    summary('m2', { subject: 'Lunch?', folder: 'archive', receivedAt: at(2), isStarred: true, labelSlugs: ['Work'], sizeBytes: 6000 }),
    summary('m3', { subject: 'Re: report draft', folder: 'sent', receivedAt: at(3), isRead: true, hasAttachments: true, toAddresses: ['Bob Builder <bob@builder.test>'] }),
  ])
  await store.putBody('m2', { text: 'Shall we meet at the café near the station?' })
  expect(await getSearchIndex(mailboxId).prepare()).toBe(true)
  return { mailboxId, store }
}

describe('the search index of the local copy', () => {
  it('answers the search language over summaries and stored bodies, newest first', async () => {
    const { mailboxId } = await readyStore()
    const cases: Array<[string, string[]]> = [
      ['report', ['m3', 'm1']],
      ['repo', ['m3', 'm1']],
      ['muller', ['m1']],
      ['from:müll', ['m1']],
      ['cafe', ['m2']],
      ['"near the station"', ['m2']],
      ['"near the stat"', []],
      ['"the station near"', []],
      ['numbers', ['m1']],
      ['-report', ['m2']],
      ['is:starred label:work larger:5K', ['m2']],
      ['in:sent has:attachment is:read', ['m3']],
      ['to:bob@builder', ['m3']],
      ['?', ['m2']],
      ['after:2024/01/02 before:2024/01/03', ['m2']],
      ['in:anywhere -in:archive', ['m3', 'm1']],
    ]
    for (const [text, expected] of cases) expect(await ids(mailboxId, text), text).toEqual(expected)
    // The service would refuse these: the copy gives no answer rather than a wrong one.
    expect(await ids(mailboxId, 'larger:huge')).toBeNull()
  })

  it('follows rewrites, new bodies, removals and clearing of the copy', async () => {
    const { mailboxId, store } = await readyStore()
    await store.putMessages([summary('m2', { subject: 'Dinner instead', folder: 'inbox', receivedAt: at(2) })])
    expect(await ids(mailboxId, 'lunch')).toEqual([])
    // A summary rewrite keeps the stored body's words.
    expect(await ids(mailboxId, 'dinner station')).toEqual(['m2'])
    await store.putBody('m1', { html: '<p>Budget <b>forecast</b></p><script>ignored()</script>' })
    expect(await ids(mailboxId, 'forecast')).toEqual(['m1'])
    expect(await ids(mailboxId, 'ignored')).toEqual([])
    await store.deleteMessages(['m1'])
    expect(await ids(mailboxId, 'report')).toEqual(['m3'])
    await store.clear()
    expect(await ids(mailboxId, 'report')).toEqual([])
  })

  it('indexes a copy written by an older build in the background and keeps it after a restart', async () => {
    const mailboxId = freshMailboxId('upgrade')
    await writeVersionTwoDatabase(mailboxId, {
      messages: Array.from({ length: 450 }, (_, n) => ({ ...summary(`old${n}`, { subject: n % 2 ? 'odd one' : 'even one', receivedAt: at(1 + (n % 28)) }), id: `old${n}` })),
      bodies: [{ id: 'old7', html: '', text: 'a hidden treasure', cachedAt: 1 }],
    })
    const index = getSearchIndex(mailboxId)
    // Not used until every message has its record.
    expect(await ids(mailboxId, 'odd')).toBeNull()
    expect(await index.prepare()).toBe(true)
    expect((await ids(mailboxId, 'odd'))?.length).toBe(100)
    expect(await ids(mailboxId, 'treasure')).toEqual(['old7'])

    // A new page loads the stored index without building it again.
    index.forget()
    expect(await index.prepare()).toBe(true)
    expect(await ids(mailboxId, 'treasure')).toEqual(['old7'])
  }, 60_000)
})
