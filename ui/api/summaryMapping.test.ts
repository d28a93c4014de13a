import { describe, expect, it } from 'vitest'
import { mapMessageSummary, type SummaryVariant } from './summaryMapping'
import type { WireMessageSummary } from './types'

const NOW = new Date('2030-05-06T07:08:09.000Z')
const now = () => NOW

const full: WireMessageSummary = {
  filename: '17.eml',
  id: 'alt-17',
  messageId: '<m17@q.test>',
  from: 'bob@q.test',
  fromAddress: 'ignored@q.test',
  fromName: 'Bob',
  to: [{ name: 'Ann', address: 'ann@q.test' }],
  subject: '  Quarterly report  ',
  preview: '  Numbers inside \n',
  hasAttachments: true,
  attachmentCount: 2,
  size: 2048,
  labelSlugs: ['work', 'important'],
  flags: { seen: false, flagged: true, draft: false },
  isRead: true,
  isStarred: false,
  isDraft: true,
  hasDraft: true,
  threadId: 'th-1',
  inReplyTo: '<m16@q.test>',
  trashedAt: 1900000000,
  date: '2030-01-02T03:04:05.000Z',
  folder: 'Junk',
}

function map(wire: WireMessageSummary, variant: SummaryVariant, folder = 'inbox') {
  return mapMessageSummary(wire, { mailboxId: 'mbx', folder, variant, now })
}

describe('summary mapping', () => {
  it('maps a complete message for the mail view', () => {
    expect(map(full, 'view')).toEqual({
      _id: '17.eml',
      mailboxId: 'mbx',
      folder: 'inbox',
      messageId: '<m17@q.test>',
      fromAddress: 'bob@q.test',
      fromName: 'Bob',
      toAddresses: [{ name: 'Ann', address: 'ann@q.test' }],
      subject: 'Quarterly report',
      preview: 'Numbers inside',
      hasAttachments: true,
      attachmentCount: 2,
      sizeBytes: 2048,
      labelSlugs: ['work', 'important'],
      isImportant: true,
      // flags win over isRead / isStarred
      isRead: false,
      isStarred: true,
      isSpam: false,
      isDraft: true,
      hasDraft: true,
      draftFilename: '17.eml',
      threadId: 'th-1',
      inReplyTo: '<m16@q.test>',
      trashedAt: 1900000000,
      receivedAt: '2030-01-02T03:04:05.000Z',
      createdAt: '2030-01-02T03:04:05.000Z',
    })
  })

  it('maps the same message for the local copy without the importance mark', () => {
    const { isImportant: _, ...expected } = map(full, 'view')
    expect(map(full, 'cache')).toEqual(expected)
  })

  it('maps a search result with its own folder, its labels and only the flags', () => {
    expect(map(full, 'search', 'ignored')).toEqual({
      _id: '17.eml',
      mailboxId: 'mbx',
      folder: 'junk',
      messageId: '<m17@q.test>',
      fromAddress: 'bob@q.test',
      fromName: 'Bob',
      toAddresses: [{ name: 'Ann', address: 'ann@q.test' }],
      subject: 'Quarterly report',
      preview: 'Numbers inside',
      hasAttachments: true,
      attachmentCount: 0,
      sizeBytes: 2048,
      labelSlugs: ['work', 'important'],
      isRead: false,
      isStarred: true,
      isDraft: false,
      isSpam: true,
      threadId: 'th-1',
      inReplyTo: '<m16@q.test>',
      receivedAt: '2030-01-02T03:04:05.000Z',
      createdAt: '2030-01-02T03:04:05.000Z',
    })
  })

  it('fills the defaults of an empty message', () => {
    const defaults = {
      mailboxId: 'mbx',
      messageId: '',
      fromName: '',
      fromAddress: '',
      toAddresses: [],
      subject: '(No Subject)',
      preview: '',
      _id: '',
      hasAttachments: false,
      attachmentCount: 0,
      sizeBytes: 0,
      labelSlugs: [],
      isRead: false,
      isStarred: false,
      isDraft: false,
      inReplyTo: '',
      receivedAt: NOW.toISOString(),
      createdAt: NOW.toISOString(),
    }
    expect(map({}, 'view', 'spam')).toEqual({ ...defaults, folder: 'spam', isSpam: true, hasDraft: false, isImportant: false })
    expect(map({}, 'cache', 'junk')).toEqual({ ...defaults, folder: 'junk', isSpam: true, hasDraft: false })
    expect(map({}, 'search')).toEqual({ ...defaults, folder: 'inbox', isSpam: false })
  })

  it('falls back on id and fromAddress, except in search results', () => {
    const wire = { id: 'alt', fromAddress: 'x@q.test' }
    for (const [variant, pair] of [['view', ['alt', 'x@q.test']], ['cache', ['alt', 'x@q.test']], ['search', ['', '']]] as const) {
      const summary = map(wire, variant)
      expect([summary._id, summary.fromAddress]).toEqual(pair)
    }
  })

  it.each<[string, unknown, Record<SummaryVariant, unknown>]>([
    ['a list', ['a@q.test'], { view: ['a@q.test'], cache: ['a@q.test'], search: ['a@q.test'] }],
    ['a JSON list', '[{"email":"a@q.test"}]', { view: [{ email: 'a@q.test' }], cache: [{ email: 'a@q.test' }], search: [] }],
    ['a plain address', 'a@q.test', { view: ['a@q.test'], cache: ['a@q.test'], search: [] }],
    ['a JSON text', '"a@q.test"', { view: ['"a@q.test"'], cache: ['a@q.test'], search: [] }],
    ['a JSON record', '{"email":"a@q.test"}', { view: ['{"email":"a@q.test"}'], cache: [{ email: 'a@q.test' }], search: [] }],
    ['JSON null', 'null', { view: ['null'], cache: ['null'], search: [] }],
    ['a number', 5, { view: [], cache: [], search: [] }],
  ])('recipients given as %s', (_, to, expected) => {
    for (const variant of ['view', 'cache', 'search'] as const) {
      expect(map({ to: to as WireMessageSummary['to'] }, variant).toAddresses).toEqual(expected[variant])
    }
  })

  it.each<[unknown, string, string]>([
    ['(Draft)', '(No Subject)', '(Draft)'],
    [' (no SUBJECT) ', '(No Subject)', '(no SUBJECT)'],
    ['   ', '(No Subject)', '(No Subject)'],
    ['Draft plan', 'Draft plan', 'Draft plan'],
  ])('subject %j reads %j in lists and %j in search', (subject, listed, searched) => {
    expect(map({ subject: subject as string }, 'view').subject).toBe(listed)
    expect(map({ subject: subject as string }, 'cache').subject).toBe(listed)
    expect(map({ subject: subject as string }, 'search').subject).toBe(searched)
  })

  it('reads isRead and isStarred when there are no flags, and nothing of them in search', () => {
    const wire = { isRead: true, isStarred: true }
    expect([map(wire, 'view').isRead, map(wire, 'view').isStarred]).toEqual([true, true])
    expect([map(wire, 'search').isRead, map(wire, 'search').isStarred]).toEqual([false, false])
  })

  it('writes a date value as ISO text and keeps other dates as text', () => {
    const asDate = { date: new Date('2030-01-01T00:00:00Z') as unknown as string }
    expect(map(asDate, 'view').receivedAt).toBe('2030-01-01T00:00:00.000Z')
    expect(map(asDate, 'search').receivedAt).toBe('2030-01-01T00:00:00.000Z')
    expect(map({ date: 'Tue, 1 Jan 2030 00:00:00 +0000' }, 'cache').createdAt).toBe('Tue, 1 Jan 2030 00:00:00 +0000')
  })
})
