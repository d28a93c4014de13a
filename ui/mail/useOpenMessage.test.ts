import { afterEach, describe, expect, it } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { FakeMailService, wireMessage } from './testing/fakeMailService'
import { createMailViewFixture } from './testing/mailViewFixture'

describe('opening a message', () => {
  let fixture: ReturnType<typeof createMailViewFixture>
  afterEach(() => fixture.dispose())

  function conversationService() {
    return new FakeMailService({
      INBOX: [
        wireMessage('c1', { subject: 'Lunch', threadId: 't1' }),
        wireMessage('c2', { subject: 'Re: Lunch', threadId: 't1', from: 'me@example.test', to: ['ann@example.test'] }),
        wireMessage('c3', { subject: 'Re: Lunch', threadId: 't1' }),
        wireMessage('o1', { subject: 'Other', threadId: 't2' }),
      ],
    })
  }

  it.each([
    ['every request succeeds', [], 3, 0],
    ['one request fails', ['c2'], 2, 1],
  ])('marks a conversation of three unread messages read one by one when %s', async (_name, failing, marked, left) => {
    const service = conversationService()
    service.fail('setReadStatus', ...failing)
    fixture = createMailViewFixture({ service })
    await fixture.counts.loadFolderCounts()
    await fixture.folders.loadCurrentFolder()
    expect(fixture.layout.folders.value[0]!.unread).toBe(4)

    const release = service.hold('setReadStatus')
    const opening = fixture.opening.openMessage('c3')
    await flushPromises()
    // Lowered before the service answers.
    expect(fixture.layout.folders.value[0]!.unread).toBe(1)
    expect(fixture.layout.viewingThreadMessages.value.map((message) => message._id)).toEqual(['c1', 'c2', 'c3'])
    release()
    await opening
    expect(service.callsOf('setReadStatus')).toEqual([['c1'], ['c2'], ['c3']])
    expect(fixture.layout.folders.value[0]!.unread).toBe(1 + left)
    expect(fixture.inboxUnread.at(-1)).toBe(1 + left)
    expect(
      fixture.context.memory.get('mbx-test-inbox')!.filter((message) => message.threadId === 't1' && message.isRead),
    ).toHaveLength(marked)
  })

  it('marks the unread messages of the row the user sees, whatever thread identifiers the service gave them', async () => {
    const service = new FakeMailService({
      INBOX: [
        // One row: same subject and parties, but the service split them into two threads.
        wireMessage('s1', { subject: 'Prize', threadId: 'ta' }),
        wireMessage('s2', { subject: 'Re: Prize', threadId: 'tb', from: 'me@example.test', to: ['ann@example.test'] }),
        // Another row that happens to share a thread identifier.
        wireMessage('s3', { subject: 'Unrelated', threadId: 'ta' }),
      ],
    })
    fixture = createMailViewFixture({ service })
    await fixture.counts.loadFolderCounts()
    await fixture.folders.loadCurrentFolder()
    expect(fixture.layout.folders.value[0]!.unread).toBe(3)
    await fixture.opening.openMessage('s2')
    expect(service.callsOf('setReadStatus')).toEqual([['s1'], ['s2']])
    expect(fixture.layout.folders.value[0]!.unread).toBe(1)
    // A count refresh right after holds the reads already; they are not taken off again.
    await fixture.counts.loadFolderCounts()
    expect(fixture.layout.folders.value[0]!.unread).toBe(1)
  })

  it('takes the new identifier the service gives a message when its flag changes', async () => {
    const service = new FakeMailService({ INBOX: [wireMessage('old-name')] })
    service.renames.set('old-name', 'new-name')
    fixture = createMailViewFixture({ service })
    await fixture.folders.loadCurrentFolder()
    await fixture.opening.openMessage('old-name')
    expect(fixture.shownIds()).toEqual(['new-name'])
    expect(fixture.layout.viewingThread.value).toBe('new-name')
  })

  it('keeps an opened message read when a list asked for before the mark arrives after it', async () => {
    const service = new FakeMailService({ INBOX: [wireMessage('m1'), wireMessage('m2')] })
    fixture = createMailViewFixture({ service })
    await fixture.folders.loadCurrentFolder()
    const release = service.hold('getMessages')
    const staleLoad = fixture.folders.loadCurrentFolder()
    await flushPromises()
    await fixture.opening.openMessage('m1')
    release()
    await staleLoad
    expect(fixture.layout.messages.value.find((message) => message._id === 'm1')!.isRead).toBe(true)
    expect(fixture.layout.messages.value.find((message) => message._id === 'm2')!.isRead).toBe(false)
  })

  // What Reply all and the read-receipt banner need, whichever way the body arrives.
  const details = {
    cc: [{ name: 'Cy', email: 'cy@example.test' }],
    headers: { 'Disposition-Notification-To': 'ann@example.test' },
    dispositionNotificationTo: 'ann@example.test',
  }

  it.each([
    ['the service', false],
    ['the local copy while the service cannot be reached', true],
  ])('brings the Cc list, headers and read-receipt address of a body from %s into its summary', async (_from, local) => {
    // The 51st message of the page: past the bodies the list fetches ahead.
    const service = new FakeMailService({ INBOX: Array.from({ length: 51 }, (_, index) => wireMessage(`m${index + 1}`)) })
    if (local) service.fail('getMessage', 'm51')
    else service.details.set('m51', details)
    fixture = createMailViewFixture({
      service,
      localBodies: local ? { m51: { html: '', text: 'Stored body', attachments: [], ...details } } : {},
    })
    await fixture.folders.loadCurrentFolder()
    await fixture.opening.openMessage('m51')
    await flushPromises()
    const [open] = fixture.layout.viewingThreadMessages.value
    expect(open).toMatchObject({
      bodyText: local ? 'Stored body' : 'Body of m51',
      ccAddresses: details.cc,
      headers: details.headers,
      dispositionNotificationTo: 'ann@example.test',
    })
  })
})
