/** Small message summaries for the offline tests. */
import type { MessageSummary } from '@/api/types'

const DAY_MS = 86_400_000

export function summary(id: string, overrides: Partial<MessageSummary> = {}): MessageSummary {
  const receivedAt = overrides.receivedAt ?? new Date(Date.UTC(2024, 0, 1)).toISOString()
  return {
    _id: id,
    mailboxId: 'ignored',
    folder: 'inbox',
    messageId: `<${id}@example.test>`,
    fromAddress: 'sender@example.test',
    fromName: 'Sender',
    toAddresses: ['me@example.test'],
    subject: `Subject ${id}`,
    preview: '',
    hasAttachments: false,
    attachmentCount: 0,
    sizeBytes: 100,
    labelSlugs: [],
    isRead: false,
    isStarred: false,
    isSpam: false,
    isDraft: false,
    inReplyTo: '',
    receivedAt,
    createdAt: receivedAt,
    ...overrides,
  }
}

/** ISO time `days` days before `now`. */
export function daysAgo(days: number, now: number = Date.now()): string {
  return new Date(now - days * DAY_MS).toISOString()
}

let counter = 0
/** A mailbox of its own for each test: stores and connections live for the whole test file. */
export function freshMailboxId(prefix = 'mbx'): string {
  counter += 1
  return `${prefix}-${counter}`
}
