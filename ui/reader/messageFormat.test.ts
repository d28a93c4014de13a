import { describe, expect, test } from 'vitest'
import { canReplyAll, detailsDate, folderChip, headerDate, receiptAddress, recipientLine, sizeText } from './messageFormat'
import type { ReaderMessage } from './readerTypes'

const ME = 'Me@Quorvel.test'

describe('recipient line', () => {
  test.each([
    ['nobody', [], null],
    ['only me', ['me@quorvel.test'], { key: 'toMe' }],
    ['me by name and record', [{ name: 'Me', email: 'ME@quorvel.test' }], { key: 'toMe' }],
    ['me and one other', ['Ann <ann@x.org>', '<me@quorvel.test>'], { key: 'toMeAndOne' }],
    ['me and two others', ['me@quorvel.test', 'a@x.org', 'b@x.org'], { key: 'toMeAndOthers', values: { count: 2 } }],
    ['someone by name', ['"Ann Lee" <ann@x.org>'], { key: 'toName', values: { name: 'Ann Lee' } }],
    ['someone and one other', ['ann@x.org', 'bob@x.org'], { key: 'toNameAndOne', values: { name: 'ann@x.org' } }],
    [
      'a record and two others',
      [{ name: 'Ann', email: 'ann@x.org' }, 'b@x.org', 'c@x.org'],
      { key: 'toNameAndOthers', values: { name: 'Ann', count: 2 } },
    ],
  ])('%s', (_, to, expected) => {
    expect(recipientLine(to as ReaderMessage['toAddresses'], ME)).toEqual(expected)
  })
})

describe('dates', () => {
  const now = new Date(2024, 2, 10, 12, 0)
  test.each([
    ['today', new Date(2024, 2, 10, 8, 5), '08:05'],
    ['later today (clock skew)', new Date(2024, 2, 10, 23, 59), '23:59'],
    ['yesterday late at night', new Date(2024, 2, 9, 23, 30), { key: 'dayAgo' }],
    ['a week ago', new Date(2024, 2, 3, 9, 0), { key: 'daysAgo', values: { count: 7 } }],
    ['eight days ago', new Date(2024, 2, 2, 9, 0), 'Mar 2'],
    ['tomorrow (scheduled)', new Date(2024, 2, 11, 7, 0), 'Mar 11, 07:00'],
  ])('header date %s', (_, date, expected) => {
    expect(headerDate(date.toISOString(), now)).toEqual(expected)
  })

  test('invalid dates show nothing', () => {
    expect(headerDate('not a date', now)).toBe('')
    expect(detailsDate(undefined)).toBe('')
  })

  test('details date', () => {
    expect(detailsDate(new Date(2024, 0, 5, 14, 3).toISOString())).toBe('Jan 5, 2024, 14:03')
  })
})

test.each([
  [undefined, ''],
  [0, ''],
  [-5, ''],
  [512, '512 B'],
  [1536, '1.5 KB'],
  [1024 * 1024 - 1, '1024 KB'],
  [2.25 * 1048576, '2.3 MB'],
])('size of %s bytes', (bytes, text) => {
  expect(sizeText(bytes)).toBe(text)
})

test.each([
  ['inbox', { key: 'folders.inbox' }],
  ['junk', { key: 'folders.spam' }],
  ['allmail', { key: 'folders.all' }],
  ['outbox', { localKey: 'outbox' }],
  ['receipts', { text: 'Receipts' }],
  ['', null],
])('folder chip of "%s"', (slug, chip) => {
  expect(folderChip(slug)).toEqual(chip)
})

function message(overrides: Partial<ReaderMessage>): ReaderMessage {
  return {
    _id: 'm',
    mailboxId: 'mb',
    folder: 'inbox',
    messageId: '',
    fromAddress: 'ann@x.org',
    fromName: 'Ann',
    toAddresses: [],
    subject: 's',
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
    receivedAt: '',
    createdAt: '',
    ...overrides,
  }
}

test.each([
  ['sender to me only', { toAddresses: ['me@quorvel.test'] }, false],
  ['sender and one other', { toAddresses: ['me@quorvel.test', 'Bob <bob@x.org>'] }, true],
  ['the same address twice', { toAddresses: [' ANN@x.org '] }, false],
  ['a Cc recipient', { toAddresses: ['me@quorvel.test'], ccAddresses: [{ email: 'cy@x.org' }] }, true],
])('reply all: %s', (_, overrides, expected) => {
  expect(canReplyAll(message(overrides), ME)).toBe(expected)
})

test.each([
  ['the record member', { dispositionNotificationTo: 'a@x.org' }, 'a@x.org'],
  ['a header in any case', { headers: { 'Disposition-Notification-To': 'b@x.org' } }, 'b@x.org'],
  ['nothing', { headers: { Subject: 'x' } }, undefined],
])('read receipt requested by %s', (_, overrides, expected) => {
  expect(receiptAddress(message(overrides))).toBe(expected)
})
