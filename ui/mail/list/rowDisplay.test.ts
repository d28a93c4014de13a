import { afterEach, describe, expect, it } from 'vitest'
import type { MessageSummary } from '@/api/types'
import type { ConversationRow } from '../conversations'
import { correspondentText } from './correspondentText'
import { rowDateText } from './dateText'
import { registerRecipientNames } from './recipientNames'
import { sortRows } from './rowOrder'
import { trashCountdown } from './trashCountdown'

function message(overrides: Partial<MessageSummary>): MessageSummary {
  return {
    _id: 'm',
    mailboxId: 'mb',
    folder: 'inbox',
    messageId: '',
    fromAddress: 'ann@example.test',
    fromName: 'Ann Lee',
    toAddresses: [],
    subject: 'Hello',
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
    receivedAt: '2024-03-01T10:00:00Z',
    createdAt: '',
    ...overrides,
  }
}

function row(latest: MessageSummary, participants: string[] = [latest.fromName || latest.fromAddress]): ConversationRow {
  return {
    threadId: latest._id,
    messages: [latest],
    latest,
    count: 1,
    hasUnread: false,
    hasStarred: false,
    hasAttachments: false,
    hasDraft: false,
    participants,
  }
}

const context = (activeFolder: string, threadingEnabled = true) => ({ activeFolder, threadingEnabled, draftText: 'Draft' })

let unregister: (() => void) | null = null
afterEach(() => unregister?.())

describe('correspondent text', () => {
  it.each([
    ['two participants', ['Bob Stone', 'ann@example.test'], 'inbox', 'Bob, ann'],
    ['three participants', ['Bob Stone', 'Ann', 'carl@x.test'], 'inbox', 'Bob, Ann, carl'],
    ['more than three', ['Bob', 'Ann', 'Carl', 'Dora Day'], 'inbox', 'Bob .. Dora'],
  ])('%s', (_case, participants, folder, expected) => {
    expect(correspondentText(row(message({}), participants), context(folder))).toBe(expected)
  })

  it('shows the sender with one participant or conversation view off', () => {
    expect(correspondentText(row(message({}), ['Ann Lee', 'Bob']), context('inbox', false))).toBe('Ann Lee')
    expect(correspondentText(row(message({ fromName: '' })), context('inbox'))).toBe('ann@example.test')
  })

  it.each([
    ['"Bob Stone" <bob@x.test>', 'Bob Stone'],
    ['Bob Stone <bob@x.test>', 'Bob Stone'],
    ['<bob@x.test>', 'bob@x.test'],
    ['bob@x.test', 'bob@x.test'],
    ['Known@X.test', 'Known Person'],
  ])('in Sent, the first recipient %j reads %j', (to, expected) => {
    unregister = registerRecipientNames((address) => (address === 'known@x.test' ? 'Known Person' : undefined))
    expect(correspondentText(row(message({ toAddresses: [to, 'other@x.test'] })), context('sent'))).toBe(expected)
  })

  it('reads "Draft" for a draft without recipients', () => {
    expect(correspondentText(row(message({ toAddresses: [] })), context('drafts'))).toBe('Draft')
  })
})

describe('table sort', () => {
  it('treats "Re: apples" and "apples" as equal and keeps their order, both directions', () => {
    const rows = [
      row(message({ _id: '1', subject: 'Re: apples' })),
      row(message({ _id: '2', subject: 'Bananas' })),
      row(message({ _id: '3', subject: 'apples' })),
      row(message({ _id: '4', subject: 'AW: Fwd: Apples ' })),
    ]
    const ids = (sorted: ConversationRow[]) => sorted.map((entry) => entry.latest._id)
    const bySender = () => ''
    expect(ids(sortRows(rows, { col: 'subject', dir: 'asc' }, bySender))).toEqual(['1', '3', '4', '2'])
    expect(ids(sortRows(rows, { col: 'subject', dir: 'desc' }, bySender))).toEqual(['2', '1', '3', '4'])
  })

  it('sorts by date with unreadable dates as the oldest', () => {
    const rows = [
      row(message({ _id: 'bad', receivedAt: 'x' })),
      row(message({ _id: 'new', receivedAt: '2024-05-01T00:00:00Z' })),
      row(message({ _id: 'old', receivedAt: '2020-05-01T00:00:00Z' })),
    ]
    expect(sortRows(rows, { col: 'date', dir: 'asc' }, () => '').map((entry) => entry.latest._id)).toEqual(['bad', 'old', 'new'])
  })
})

describe('trash countdown', () => {
  const trashedAt = 1_700_000_000
  it.each([
    [0, { kind: 'days', days: 30 }],
    [28 * 86400, { kind: 'days', days: 2 }],
    [29.5 * 86400, { kind: 'one' }],
    [30 * 86400, { kind: 'soon' }],
    [45 * 86400, { kind: 'soon' }],
  ])('%i seconds after trashing', (elapsed, expected) => {
    expect(trashCountdown(trashedAt, trashedAt + elapsed)).toEqual(expected)
  })

  it('shows nothing without a trash time', () => {
    expect(trashCountdown(undefined, trashedAt)).toBeNull()
  })
})

describe('row dates', () => {
  const now = new Date(2024, 5, 15, 18, 30)
  it.each([
    [new Date(2024, 5, 15, 9, 5), '9:05 AM'],
    [new Date(2024, 5, 14, 23, 59), 'Jun 14'],
    [new Date(2023, 11, 31, 12, 0), 'Dec 31, 2023'],
  ])('%s → %s', (date, expected) => {
    expect(rowDateText(date.toISOString(), now)).toBe(expected)
  })
})
