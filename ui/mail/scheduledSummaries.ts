/**
 * Scheduled submissions shown as the virtual folder "scheduled". They live on
 * the service only and are never written to the local copy.
 */
import type { Address, MessageSummary, ScheduledSubmission } from '@/api/types'

function text(value: unknown): string {
  return typeof value === 'string' ? value : ''
}

function recipientText(entry: Address | string): string {
  if (typeof entry === 'string') return entry
  const address = text(entry.email) || text(entry.address)
  const name = text(entry.name)
  return name ? `${name} <${address}>` : address
}

function recipients(submission: ScheduledSubmission): string[] {
  if (Array.isArray(submission.to) && submission.to.length > 0) {
    return submission.to.map(recipientText).filter((entry) => entry !== '')
  }
  const rcptTo = submission.envelope?.rcptTo
  return Array.isArray(rcptTo) ? rcptTo.filter((entry): entry is string => typeof entry === 'string') : []
}

export function scheduledSummary(
  submission: ScheduledSubmission,
  context: { mailboxId: string; email: string; name: string; now?: () => Date },
): MessageSummary {
  const when = text(submission.sendAt) || (context.now?.() ?? new Date()).toISOString()
  return {
    _id: text(submission.emailId) || text(submission.id),
    mailboxId: context.mailboxId,
    folder: 'scheduled',
    messageId: '',
    fromAddress: context.email,
    fromName: context.name,
    toAddresses: recipients(submission),
    subject: text(submission.subject).trim() || '(No Subject)',
    preview: text(submission.preview),
    hasAttachments: false,
    attachmentCount: 0,
    sizeBytes: 0,
    labelSlugs: [],
    isImportant: false,
    isRead: true,
    isStarred: false,
    isSpam: false,
    isDraft: false,
    hasDraft: false,
    inReplyTo: '',
    receivedAt: when,
    createdAt: when,
    submissionId: text(submission.id),
  }
}
