import { afterEach, describe, expect, it, vi } from 'vitest'
import { effectScope } from 'vue'
import { flushPromises } from '@vue/test-utils'
import type { MessageSummary } from '@/api/types'
import { wireMessage } from './testing/fakeMailService'
import { MAILBOX_ID, summaryOf } from './testing/mailViewFixture'
import { createMailLayoutState, type MailLayoutOptions } from './useMailLayoutState'

function layoutWith(options: Partial<MailLayoutOptions> = {}) {
  const scope = effectScope()
  const writes: Array<Record<string, string | null>> = []
  const opened: string[] = []
  const selected: string[] = []
  const api = {
    setStarred: vi.fn(async () => ({ message: 'ok' })),
    createBlock: vi.fn(async () => ({ block: { _id: 'b', blockType: 'email' as const, value: '' } })),
    searchMessages: vi.fn(async () => ({ messages: [] as ReturnType<typeof wireMessage>[] })),
  }
  const toasts = { success: vi.fn(), error: vi.fn() }
  const layout = scope.run(() =>
    createMailLayoutState({
      mailboxId: () => MAILBOX_ID,
      initialQuery: {},
      conversationView: () => true,
      writeQuery: (values) => writes.push(values),
      api,
      toasts,
      events: { openEmail: (id) => opened.push(id), selectFolder: (slug) => selected.push(slug) },
      ...options,
    }),
  )!
  return { layout, writes, opened, selected, api, toasts, stop: () => scope.stop() }
}

const inboxList = (...ids: string[]): MessageSummary[] => ids.map((id) => summaryOf(wireMessage(id), 'inbox'))

describe('mail layout state', () => {
  let subject: ReturnType<typeof layoutWith>
  afterEach(() => subject.stop())

  it.each([
    [{ folder: 'sent', tool: 'contacts', msg: 'm9' }, 'sent', 'contacts', 'm9'],
    [{ folder: 'myfolder', tool: 'mail' }, 'inbox', '', null],
    [{ folder: ['archive', 'trash'] }, 'archive', '', null],
  ])('starts from the address %j', (query, folder, tool, pending) => {
    subject = layoutWith({ initialQuery: query })
    expect(subject.layout.activeFolder.value).toBe(folder)
    expect(subject.layout.activeTool.value).toBe(tool)
    expect(subject.layout.pendingMessage.value).toBe(pending)
  })

  it.each([
    ['a folder of the list', { folder: 'projects' }, undefined, 'projects', ['projects']],
    ['a folder the list lacks', { folder: 'gone' }, undefined, 'inbox', []],
    ['a folder the user left before the list came', { folder: 'projects' }, 'sent', 'sent', ['sent']],
  ])('opens %s named by the start address once the folder list is known', (_case, query, chosen, folder, selected) => {
    subject = layoutWith({ initialQuery: query })
    if (chosen) subject.layout.handleSelectFolder(chosen)
    subject.layout.setCustomFolders([{ name: 'Projects', slug: 'projects', count: 3, path: 'Projects' }])
    expect(subject.layout.activeFolder.value).toBe(folder)
    expect(subject.selected).toEqual(selected)
    // Later lists never move the user again.
    subject.layout.handleSelectFolder('inbox')
    subject.layout.setCustomFolders([{ name: 'Projects', slug: 'projects', count: 3, path: 'Projects' }])
    expect(subject.layout.activeFolder.value).toBe('inbox')
  })

  it('mirrors folder, tool and open message into the address', async () => {
    subject = layoutWith()
    subject.layout.setMessages(inboxList('m1'))
    subject.layout.handleSelectFolder('archive')
    await flushPromises()
    subject.layout.handleSelectFolder('inbox')
    subject.layout.openEmail('m1')
    await flushPromises()
    subject.layout.handleSelectTool('calendar')
    await flushPromises()
    expect(subject.writes).toEqual([
      { folder: 'archive', tool: null, msg: null },
      { folder: null, tool: null, msg: 'm1' },
      { folder: null, tool: 'calendar', msg: null },
    ])
  })

  it('opens the message named in the address once a loaded list holds it', () => {
    subject = layoutWith({ initialQuery: { msg: 'm3' } })
    subject.layout.setMessages(inboxList('m1', 'm2'))
    expect(subject.opened).toEqual([])
    subject.layout.setMessages(inboxList('m3'), { append: true })
    expect(subject.opened).toEqual(['m3'])
    subject.layout.setMessages(inboxList('m3'))
    expect(subject.opened).toEqual(['m3'])
  })

  it('closing a conversation opened from search results lands in its folder and clears the search', async () => {
    subject = layoutWith()
    subject.api.searchMessages.mockResolvedValueOnce({
      messages: [wireMessage('a1', { folder: 'Archive', flags: { seen: false } })],
    })
    vi.useFakeTimers()
    subject.layout.setSearchQuery('invoice')
    await vi.advanceTimersByTimeAsync(250)
    vi.useRealTimers()
    expect(subject.layout.searchResults.value.map((message) => message._id)).toEqual(['a1'])
    subject.layout.openEmail('a1')
    expect(subject.layout.viewingThreadMessages.value[0]!.isRead).toBe(true)
    subject.layout.closeEmailView()
    expect(subject.layout.activeFolder.value).toBe('archive')
    expect(subject.layout.searchQuery.value).toBe('')
    expect(subject.selected).toEqual(['archive'])
  })

  it('keeps a local unread change for eight seconds against an older count from the service', () => {
    let now = 1_000_000
    subject = layoutWith({ now: () => now })
    const counts = (unread: number) => [{ name: 'Inbox', slug: 'inbox', count: 10, unread }]
    subject.layout.updateFolders(counts(5))
    expect(subject.layout.adjustFolderUnread('inbox', -2)).toBe(3)
    now += 7000
    subject.layout.updateFolders(counts(5))
    expect(subject.layout.folders.value[0]!.unread).toBe(3)
    now += 1000
    subject.layout.updateFolders(counts(5))
    expect(subject.layout.folders.value[0]!.unread).toBe(5)
    expect(subject.layout.adjustFolderUnread('nowhere', -1)).toBe(0)
  })

  it('lays only the changes made after a count was asked for over that count', () => {
    let now = 1_000_000
    subject = layoutWith({ now: () => now })
    const counts = (unread: number) => [{ name: 'Inbox', slug: 'inbox', count: 10, unread }]
    subject.layout.updateFolders(counts(5))
    const before = subject.layout.unreadRevision()
    subject.layout.adjustFolderUnread('inbox', -2)
    const between = subject.layout.unreadRevision()
    subject.layout.adjustFolderUnread('inbox', -1)
    now += 1000
    // Asked before both changes: the service's 5 knows neither.
    subject.layout.updateFolders(counts(5), before)
    expect(subject.layout.folders.value[0]!.unread).toBe(2)
    // Asked between them: its 3 holds the first already.
    subject.layout.updateFolders(counts(3), between)
    expect(subject.layout.folders.value[0]!.unread).toBe(2)
    // Asked after both: taken as it is.
    subject.layout.updateFolders(counts(2), subject.layout.unreadRevision())
    expect(subject.layout.folders.value[0]!.unread).toBe(2)
  })

  it('counts an unread adjustment from its latest change, and adds up changes made meanwhile', () => {
    let now = 1_000_000
    subject = layoutWith({ now: () => now })
    const counts = (unread: number) => [
      { name: 'Inbox', slug: 'inbox', count: 10, unread },
      { name: 'Spam', slug: 'spam', count: 4, unread: 2 },
    ]
    subject.layout.updateFolders(counts(6))
    subject.layout.adjustFolderUnread('inbox', -1)
    now += 6000
    subject.layout.adjustFolderUnread('inbox', -2)
    subject.layout.adjustFolderUnread('spam', -5)
    expect(subject.layout.folders.value.map((folder) => folder.unread)).toEqual([3, 0])
    now += 7000
    // Thirteen seconds after the first change, but seven after the latest: both still hold.
    subject.layout.updateFolders(counts(6))
    expect(subject.layout.folders.value.map((folder) => folder.unread)).toEqual([3, 0])
    now += 1000
    subject.layout.updateFolders(counts(4))
    expect(subject.layout.folders.value.map((folder) => folder.unread)).toEqual([4, 2])
  })

  it('shows the mail of a label chosen in the sidebar, and leaves the label with its search', async () => {
    subject = layoutWith()
    subject.layout.setMessages(inboxList('m1'))
    subject.layout.openEmail('m1')
    subject.layout.handleSelectTool('contacts')
    subject.layout.openSidebar()
    subject.layout.handleSelectLabel('work')
    await flushPromises()
    expect(subject.layout.activeLabel.value).toBe('work')
    expect(subject.layout.searchQuery.value).toBe('label:work')
    expect(subject.layout.activeTool.value).toBe('')
    expect(subject.layout.viewingThread.value).toBeNull()
    expect(subject.layout.sidebarOpen.value).toBe(false)

    subject.layout.setSearchQuery('label:work from:ann')
    await flushPromises()
    expect(subject.layout.activeLabel.value).toBe('work')
    subject.layout.setSearchQuery('from:ann')
    await flushPromises()
    expect(subject.layout.activeLabel.value).toBeNull()
    subject.layout.dispose()
  })

  it('puts a refused star back and says so', async () => {
    subject = layoutWith()
    subject.api.setStarred.mockRejectedValueOnce(new Error('Service unavailable'))
    subject.layout.setMessages(inboxList('m1'))
    await subject.layout.toggleStar('m1')
    expect(subject.layout.messages.value[0]!.isStarred).toBe(false)
    expect(subject.toasts.error).toHaveBeenCalledWith("Couldn't update star", 'Service unavailable')
  })
})
