import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { FakeMailService, wireMessage } from './testing/fakeMailService'
import { createMailViewFixture, summaryOf } from './testing/mailViewFixture'

const inbox = (...ids: string[]) => ids.map((id) => wireMessage(id))

describe('current-folder load', () => {
  let fixture: ReturnType<typeof createMailViewFixture>
  afterEach(() => {
    fixture.dispose()
    vi.useRealTimers()
  })

  it('shows the local copy at once, then replaces it by the first page, keeping out what was just archived', async () => {
    const service = new FakeMailService({ INBOX: inbox('m2', 'm3', 'm4') })
    fixture = createMailViewFixture({
      service,
      localCopy: { inbox: [summaryOf(wireMessage('m1'), 'inbox'), summaryOf(wireMessage('m2'), 'inbox')] },
    })
    fixture.context.recentlyActed.add(['m4'])
    const release = service.hold('getMessages')
    const load = fixture.folders.loadCurrentFolder()
    await flushPromises()
    expect(fixture.shownIds()).toEqual(['m2', 'm1'])
    expect(fixture.folders.isLoading.value).toBe(false)
    release()
    await load
    expect(fixture.shownIds()).toEqual(['m2', 'm3'])
    expect(fixture.folders.serverTotalCount.value).toBe(3)
  })

  it.each([
    ['the desktop in "full" mode shows the whole local folder and offers no more pages', true, 'full', 2250, false],
    ['the desktop in "recent" mode shows the page', true, 'recent', 200, true],
    ['a browser in "full" mode shows the page', false, 'full', 200, true],
  ])('%s', async (_name, desktop, mode, shown, hasMore) => {
    // m2250 is the newest; the service lists newest first and has lost m2240.
    const ids = Array.from({ length: 2250 }, (_, index) => `m${2250 - index}`)
    const service = new FakeMailService({ INBOX: inbox(...ids.filter((id) => id !== 'm2240')) })
    fixture = createMailViewFixture({
      service,
      desktop,
      settings: { offline: { enabled: true, syncDays: 30, downloadAttachments: false, mode: mode as 'full' | 'recent' } },
      localCopy: { inbox: ids.map((id) => summaryOf(wireMessage(id), 'inbox')) },
    })
    const release = service.hold('getMessages')
    const load = fixture.folders.loadCurrentFolder()
    await flushPromises()
    // The newest page at once; in "full" mode the rest of the local folder follows without the service.
    expect(fixture.shownIds()).toEqual(ids.slice(0, desktop && mode === 'full' ? 2250 : 200))
    release()
    await load
    const withoutLost = ids.filter((id) => id !== 'm2240')
    expect(fixture.shownIds()).toEqual(withoutLost.slice(0, shown === 200 ? 200 : 2249))
    expect(fixture.folders.hasMoreOnServer.value).toBe(hasMore)
    if (!hasMore) expect(fixture.folders.serverTotalCount.value).toBe(2249)
  }, 60_000)

  it('retries a failed load once after five seconds, and only while the user stays on that folder', async () => {
    vi.useFakeTimers()
    const service = new FakeMailService({ INBOX: inbox('m1'), Sent: inbox('s1') })
    service.down.add('getMessages')
    fixture = createMailViewFixture({ service })
    await fixture.folders.loadCurrentFolder()
    expect(fixture.shownIds()).toEqual([])
    expect(fixture.folders.isLoading.value).toBe(false)
    // Nothing held: the list must say the load failed, not that the folder is empty.
    expect(fixture.folders.loadFailed.value).toBe(true)

    const loads = () => service.callsOf('getMessages').length
    expect(loads()).toBe(1)
    await vi.advanceTimersByTimeAsync(5000)
    expect(loads()).toBe(2)
    // Still failing: the retry mark stays, so no second automatic retry.
    await vi.advanceTimersByTimeAsync(20_000)
    expect(loads()).toBe(2)

    // A success clears the mark; the next failure retries again, but the user has left by then.
    service.down.delete('getMessages')
    await fixture.folders.loadCurrentFolder()
    expect(fixture.shownIds()).toEqual(['m1'])
    expect(fixture.folders.loadFailed.value).toBe(false)
    service.down.add('getMessages')
    await fixture.folders.loadCurrentFolder()
    // What is held stays on screen and counts as loaded.
    expect(fixture.shownIds()).toEqual(['m1'])
    expect(fixture.folders.loadFailed.value).toBe(false)
    await fixture.showFolder('sent')
    const inboxLoads = () =>
      service.callsOf('getMessages').filter(([query]) => (query as { folder: string }).folder === 'INBOX').length
    const before = inboxLoads()
    await vi.advanceTimersByTimeAsync(5000)
    expect(inboxLoads()).toBe(before)
  })

  it('keeps an answer for a folder the user has left off the screen', async () => {
    const service = new FakeMailService({ INBOX: inbox('m1'), Sent: inbox('s1') })
    fixture = createMailViewFixture({ service })
    const release = service.hold('getMessages')
    const inboxLoad = fixture.folders.loadCurrentFolder()
    fixture.layout.handleSelectFolder('sent')
    const sentLoad = fixture.folders.loadCurrentFolder()
    release()
    await Promise.all([inboxLoad, sentLoad])
    expect(fixture.shownIds()).toEqual(['s1'])
  })

  it('loads further pages and appends only new messages', async () => {
    const ids = Array.from({ length: 450 }, (_, index) => `m${index + 1}`)
    fixture = createMailViewFixture({ service: new FakeMailService({ INBOX: inbox(...ids) }) })
    await fixture.folders.loadCurrentFolder()
    expect(fixture.folders.hasMoreOnServer.value).toBe(true)
    await fixture.folders.loadMore()
    await fixture.folders.loadMore()
    expect(fixture.layout.messages.value).toHaveLength(450)
    expect(fixture.folders.hasMoreOnServer.value).toBe(false)
    expect(new Set(fixture.shownIds()).size).toBe(450)
  })

  it('prefetches the first bodies once and keeps them over a refresh', async () => {
    const service = new FakeMailService({ INBOX: inbox(...Array.from({ length: 60 }, (_, index) => `m${index + 1}`)) })
    fixture = createMailViewFixture({ service })
    await fixture.folders.loadCurrentFolder()
    await flushPromises()
    expect(service.callsOf('getMessage')).toHaveLength(50)
    await fixture.folders.loadCurrentFolder()
    await flushPromises()
    expect(service.callsOf('getMessage')).toHaveLength(50)
    expect(fixture.layout.messages.value[0]!.bodyText).toMatch(/^Body of m/)
  })

  it('selects at most the first 1000 messages of a large folder', async () => {
    const ids = Array.from({ length: 3000 }, (_, index) => `m${index + 1}`)
    const service = new FakeMailService({ INBOX: inbox(...ids) })
    fixture = createMailViewFixture({ service })
    await fixture.folders.selectAllInFolder()
    expect(fixture.layout.selectedMessages.value).toHaveLength(1000)
    expect(fixture.layout.selectedMessages.value[999]).toBe('m1000')
    expect(service.callsOf('getMessages').at(-1)).toEqual([{ folder: 'INBOX', page: 1, perPage: 1000 }])
  })

  it('shows scheduled submissions as the Scheduled folder', async () => {
    const service = new FakeMailService()
    service.submissions = [
      {
        id: 'sub1',
        emailId: 'e1',
        to: [{ name: 'Bob', email: 'bob@example.test' }, { email: 'carl@example.test' }],
        subject: '',
        sendAt: '2030-01-01T08:00:00.000Z',
      },
    ]
    fixture = createMailViewFixture({ service, query: { folder: 'sent' } })
    await fixture.showFolder('scheduled')
    const [shown] = fixture.layout.messages.value
    expect(shown).toMatchObject({
      _id: 'e1',
      submissionId: 'sub1',
      folder: 'scheduled',
      fromAddress: 'me@example.test',
      toAddresses: ['Bob <bob@example.test>', 'carl@example.test'],
      subject: '(No Subject)',
      receivedAt: '2030-01-01T08:00:00.000Z',
      isRead: true,
    })
  })
})

describe('folder-count pass', () => {
  it('keeps the counts and folders on screen when the service cannot be reached', async () => {
    const service = new FakeMailService({ INBOX: inbox('m1', 'm2'), Projects: inbox('p1') })
    const fixture = createMailViewFixture({ service })
    await fixture.counts.loadFolderCounts()
    expect(fixture.layout.folders.value[0]).toMatchObject({ slug: 'inbox', unread: 2 })
    expect(fixture.layout.customFolders.value.map((folder) => folder.slug)).toEqual(['projects'])
    expect(fixture.inboxUnread).toEqual([2])

    service.down.add('getFolders')
    await fixture.counts.loadFolderCounts()
    expect(fixture.layout.folders.value[0]).toMatchObject({ slug: 'inbox', unread: 2 })
    expect(fixture.layout.customFolders.value).toHaveLength(1)
    expect(fixture.counts.folderCountsLoaded.value).toBe(true)
    fixture.dispose()
  })
})
