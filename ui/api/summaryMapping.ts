import type { Address, MessageSummary, WireMessageSummary } from './types'

/**
 * Which reader builds the summary:
 * - "view": the mail view's folder lists;
 * - "cache": writers of the local copy that map service messages themselves
 *   (no importance mark; a JSON `to` text is taken as parsed);
 * - "search": search results, which carry their own folder.
 */
export type SummaryVariant = 'view' | 'cache' | 'search'

export interface SummaryContext {
  mailboxId: string
  /** Slug of the folder the list was loaded for (ignored by search results). */
  folder?: string
  variant?: SummaryVariant
  /** Clock used for messages without a date. */
  now?: () => Date
}

type Recipients = MessageSummary['toAddresses']

const NO_SUBJECT = '(No Subject)'
const PLACEHOLDER_SUBJECTS = new Set(['(draft)', '(no subject)'])

function text(value: unknown): string {
  return typeof value === 'string' ? value : ''
}

function isRecipient(value: unknown): value is Address | string {
  return typeof value === 'string' || (typeof value === 'object' && value !== null && !Array.isArray(value))
}

function recipients(to: unknown, variant: SummaryVariant): Recipients {
  if (Array.isArray(to)) return to as Recipients
  if (variant === 'search' || typeof to !== 'string') return []
  let parsed: unknown
  try {
    parsed = JSON.parse(to)
  } catch {
    return [to]
  }
  if (Array.isArray(parsed)) return parsed as Recipients
  // The local copy keeps a single parsed recipient as it was sent; a bare
  // JSON number, boolean or null is no recipient and stays the original text.
  if (variant === 'cache' && isRecipient(parsed)) return [parsed]
  return [to]
}

function subject(raw: unknown, variant: SummaryVariant): string {
  const trimmed = text(raw).trim()
  if (!trimmed) return NO_SUBJECT
  if (variant !== 'search' && PLACEHOLDER_SUBJECTS.has(trimmed.toLowerCase())) return NO_SUBJECT
  return trimmed
}

function dateText(date: unknown, now: () => Date): string {
  if (date instanceof Date) return Number.isNaN(date.getTime()) ? now().toISOString() : date.toISOString()
  if (date === undefined || date === null || date === '') return now().toISOString()
  return String(date)
}

function isSpamSlug(slug: string): boolean {
  return slug === 'spam' || slug === 'junk'
}

/**
 * Turns a message of the service into the summary the lists, the local copy
 * and the disk archive share. One core for every reader so the variants stay
 * in step; the differences are spelled out per variant below.
 */
export function mapMessageSummary(wire: WireMessageSummary, context: SummaryContext): MessageSummary {
  const variant = context.variant ?? 'view'
  const now = context.now ?? (() => new Date())
  const when = dateText(wire.date as unknown, now)
  const shared = {
    mailboxId: context.mailboxId,
    messageId: text(wire.messageId),
    fromName: text(wire.fromName),
    toAddresses: recipients(wire.to, variant),
    subject: subject(wire.subject, variant),
    preview: text(wire.preview).trim(),
    hasAttachments: Boolean(wire.hasAttachments),
    sizeBytes: typeof wire.size === 'number' ? wire.size : 0,
    inReplyTo: text(wire.inReplyTo),
    receivedAt: when,
    createdAt: when,
  }

  if (variant === 'search') {
    const folder = text(wire.folder).toLowerCase() || 'inbox'
    const summary: MessageSummary = {
      ...shared,
      _id: text(wire.filename),
      folder,
      fromAddress: text(wire.from),
      attachmentCount: 0,
      labelSlugs: Array.isArray(wire.labelSlugs) ? wire.labelSlugs : [],
      isRead: Boolean(wire.flags?.seen),
      isStarred: Boolean(wire.flags?.flagged),
      isDraft: Boolean(wire.flags?.draft),
      isSpam: isSpamSlug(folder),
    }
    if (wire.threadId != null) summary.threadId = wire.threadId
    if (typeof wire.starVariant === 'string' && wire.starVariant) summary.starVariant = wire.starVariant
    return summary
  }

  const folder = context.folder ?? ''
  const labelSlugs = Array.isArray(wire.labelSlugs) ? wire.labelSlugs : []
  const isDraft = Boolean(wire.isDraft)
  const summary: MessageSummary = {
    ...shared,
    _id: text(wire.filename) || text(wire.id),
    folder,
    fromAddress: text(wire.from) || text(wire.fromAddress),
    attachmentCount: typeof wire.attachmentCount === 'number' ? wire.attachmentCount : 0,
    labelSlugs,
    isRead: wire.flags ? Boolean(wire.flags.seen) : Boolean(wire.isRead),
    isStarred: wire.flags ? Boolean(wire.flags.flagged) : Boolean(wire.isStarred),
    isDraft,
    hasDraft: Boolean(wire.hasDraft),
    isSpam: isSpamSlug(folder),
  }
  if (variant === 'view') summary.isImportant = labelSlugs.includes('important')
  if (typeof wire.starVariant === 'string' && wire.starVariant) summary.starVariant = wire.starVariant
  if (wire.threadId != null) summary.threadId = wire.threadId
  if (wire.trashedAt != null) summary.trashedAt = wire.trashedAt
  if (isDraft && wire.filename != null) summary.draftFilename = wire.filename
  return summary
}
