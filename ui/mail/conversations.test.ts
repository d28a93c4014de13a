import { describe, expect, it } from 'vitest'
import type { MessageSummary } from '@/api/types'
import { conversationKey, filteredMessages, normalizedSubject, threadedMessages, totalMessageCount } from './conversations'

let clock = 0
function msg(id: string, overrides: Partial<MessageSummary> = {}): MessageSummary {
  clock += 1
  return {
    _id: id,
    mailboxId: 'mb',
    folder: 'inbox',
    messageId: `<${id}@t>`,
    fromAddress: 'ann@example.test',
    fromName: '',
    toAddresses: ['bob@example.test'],
    subject: 'Lunch',
    preview: '',
    hasAttachments: false,
    attachmentCount: 0,
    sizeBytes: 0,
    labelSlugs: [],
    isRead: true,
    isStarred: false,
    isSpam: false,
    isDraft: false,
    inReplyTo: '',
    receivedAt: new Date(Date.UTC(2024, 0, 1, 0, clock)).toISOString(),
    createdAt: '',
    ...overrides,
  }
}

function rows(shown: MessageSummary[], options: Partial<Parameters<typeof threadedMessages>[0]> = {}) {
  return threadedMessages({
    shown: filteredMessages({ messages: shown, searchResults: [], searchQuery: '', activeFolder: 'inbox' }),
    companionMessages: [],
    searchQuery: '',
    activeFolder: 'inbox',
    threadingEnabled: true,
    ...options,
  })
}

describe('normalizedSubject', () => {
  it.each([
    ['Re: Lunch', 'lunch'],
    ['AW: WG: Re[2]: Offer', 'offer'],
    ['Offer', 'offer'],
    ['  fwd :  FW:Re:  Quarterly   Numbers ', 'quarterly numbers'],
    ['SV: VS: TR: Antw: RIF: R: Hej', 'hej'],
    ['Re [3] : Budget', 'budget'],
    ['Rechnung: März', 'rechnung: märz'],
    ['Re: ', ''],
    ['', ''],
  ])('%j → %j', (subject, expected) => {
    expect(normalizedSubject(subject)).toBe(expected)
  })
})

describe('conversation grouping', () => {
  it('joins a message with its answer and keeps other correspondents apart', () => {
    const result = rows([
      msg('a', { subject: 'Lunch', fromAddress: 'Bob@Example.test', toAddresses: ['ann@example.test'] }),
      msg('b', { subject: 'Re: Lunch', fromAddress: 'ann@example.test', toAddresses: ['Bob <bob@example.test>'] }),
      msg('c', { subject: 'Lunch', fromAddress: 'ann@example.test', toAddresses: ['carl@example.test'] }),
    ])
    expect(result.map((row) => row.messages.map((m) => m._id))).toEqual([['c'], ['b', 'a']])
    expect(result[1]).toMatchObject({ count: 2, latest: { _id: 'b' } })
  })

  it('groups empty subjects by thread identifier, else alone', () => {
    const result = rows([
      msg('a', { subject: '', threadId: 't1' }),
      msg('b', { subject: 'Re:', threadId: 't1' }),
      msg('c', { subject: '' }),
      msg('d', { subject: '' }),
    ])
    expect(result.map((row) => row.threadId)).toEqual(['d', 'c', 't1'])
    expect(result[2].count).toBe(2)
  })

  it('builds the row flags and participants from its members', () => {
    const result = rows([
      msg('a', { fromName: 'Bob Stone', fromAddress: 'bob@example.test', toAddresses: ['ann@example.test'], hasAttachments: true }),
      msg('b', { fromName: 'Ann', isRead: false, isDraft: true }),
      msg('c', { fromName: 'Ann', isStarred: true }),
      msg('d', { fromName: '', fromAddress: 'bob@example.test', toAddresses: ['ann@example.test'], isRead: false }),
    ])
    expect(result).toHaveLength(1)
    expect(result[0]).toMatchObject({
      count: 4,
      hasUnread: true,
      hasStarred: true,
      hasAttachments: true,
      hasDraft: true,
      participants: ['bob@example.test', 'Ann', 'Bob Stone'],
    })
  })

  it('counts only non-draft unread members, and never in Drafts', () => {
    const draftOnly = rows([msg('a', { isRead: false, hasDraft: true })])
    expect(draftOnly[0].hasUnread).toBe(false)
    const inDrafts = rows([msg('a', { isRead: false, folder: 'drafts' })], { activeFolder: 'drafts' })
    expect(inDrafts[0]?.hasUnread ?? false).toBe(false)
  })

  it('makes one row per message with conversation view off', () => {
    const result = rows([msg('a', { fromName: 'Ann' }), msg('b', { subject: 'Re: Lunch', isDraft: true, fromName: 'Ann' })], {
      threadingEnabled: false,
    })
    expect(result.map((row) => [row.threadId, row.count, row.participants])).toEqual([
      ['b', 1, ['Ann']],
      ['a', 1, ['Ann']],
    ])
  })

  it('orders rows by their newest member', () => {
    const old = msg('old', { subject: 'Topic A' })
    const newer = msg('newer', { subject: 'Topic B' })
    const reply = msg('reply', { subject: 'Re: Topic A', fromAddress: 'bob@example.test', toAddresses: ['ann@example.test'] })
    expect(rows([old, newer, reply]).map((row) => row.latest._id)).toEqual(['reply', 'newer'])
  })
})

describe('own Sent replies in Inbox conversations', () => {
  const incoming = msg('in1', { subject: 'Plans', fromAddress: 'bob@example.test', toAddresses: ['me@example.test'] })
  const reply = msg('sent1', { folder: 'sent', subject: 'Re: Plans', fromAddress: 'me@example.test', toAddresses: ['bob@example.test'] })
  const unrelated = msg('sent2', { folder: 'sent', subject: 'Other', fromAddress: 'me@example.test', toAddresses: ['bob@example.test'] })
  const draft = msg('sent3', { folder: 'sent', subject: 'Re: Plans', fromAddress: 'me@example.test', toAddresses: ['bob@example.test'], isDraft: true })
  const companions = [reply, unrelated, draft]

  it.each([
    { case: 'inbox', folder: 'inbox', query: '', threading: true, expected: [['sent1', 'in1']] },
    { case: 'inbox with a search', folder: 'inbox', query: 'plans', threading: true, expected: [['in1']] },
    { case: 'another folder', folder: 'archive', query: '', threading: true, expected: [['in1']] },
    { case: 'conversation view off', folder: 'inbox', query: '', threading: false, expected: [['in1']] },
  ])('$case', ({ folder, query, threading, expected }) => {
    const shown = [{ ...incoming, folder }]
    const result = threadedMessages({ shown, companionMessages: companions, searchQuery: query, activeFolder: folder, threadingEnabled: threading })
    expect(result.map((row) => row.messages.map((m) => m._id))).toEqual(expected)
  })

  it('does not add a companion that is already shown', () => {
    const result = threadedMessages({
      shown: [incoming, reply],
      companionMessages: [reply],
      searchQuery: '',
      activeFolder: 'inbox',
      threadingEnabled: true,
    })
    expect(result[0].count).toBe(2)
  })
})

describe('filteredMessages', () => {
  it('shows the active folder, or the search results while searching, newest first', () => {
    const a = msg('a', { folder: 'inbox' })
    const b = msg('b', { folder: 'sent' })
    const c = msg('c', { folder: 'inbox' })
    const found = msg('f', { folder: 'archive' })
    const inFolder = filteredMessages({ messages: [a, b, c], searchResults: [found], searchQuery: '', activeFolder: 'inbox' })
    expect(inFolder.map((m) => m._id)).toEqual(['c', 'a'])
    expect(totalMessageCount(inFolder)).toBe(2)
    const searched = filteredMessages({ messages: [a, b, c], searchResults: [found], searchQuery: 'x', activeFolder: 'inbox' })
    expect(searched.map((m) => m._id)).toEqual(['f'])
  })

  it('puts unreadable dates last', () => {
    const bad = msg('bad', { receivedAt: 'not a date' })
    const good = msg('good')
    expect(filteredMessages({ messages: [bad, good], searchResults: [], searchQuery: '', activeFolder: 'inbox' }).map((m) => m._id)).toEqual([
      'good',
      'bad',
    ])
  })

  it('keys by the address set regardless of recipient order, case and records', () => {
    const one = msg('1', { toAddresses: [' Carl@Example.test ', { name: 'Bob', email: 'bob@example.test' }, ''] })
    const two = msg('2', { fromAddress: 'carl@example.test', toAddresses: ['bob@example.test', 'ann@example.test', 'ann@example.test'] })
    expect(conversationKey(one)).toBe('lunch|ann@example.test,bob@example.test,carl@example.test')
    expect(conversationKey(two)).toBe(conversationKey(one))
  })
})
