/** Texts of the message header: recipients, dates, sizes, avatar and folder chip. */
import { addressKey, namePart } from './addresses'
import type { ReaderMessage, RecipientEntry } from './readerTypes'

/** A text to show, given as a catalogue key with its values. */
export interface TextRef {
  key: string
  values?: Record<string, string | number>
}

/** "to me", "to me and 2 others", "to Jane and 1 other", … ; null when there are no recipients. */
export function recipientLine(to: readonly RecipientEntry[] | undefined, activeAddress: string): TextRef | null {
  const entries = (to ?? []).filter((entry) => addressKey(entry) || namePart(entry))
  if (entries.length === 0) return null
  const me = addressKey(activeAddress)
  if (me && entries.some((entry) => addressKey(entry) === me)) {
    const others = entries.filter((entry) => addressKey(entry) !== me).length
    if (others === 0) return { key: 'toMe' }
    if (others === 1) return { key: 'toMeAndOne' }
    return { key: 'toMeAndOthers', values: { count: others } }
  }
  const name = namePart(entries[0])
  const more = entries.length - 1
  if (more === 0) return { key: 'toName', values: { name } }
  if (more === 1) return { key: 'toNameAndOne', values: { name } }
  return { key: 'toNameAndOthers', values: { name, count: more } }
}

const DAY_MS = 86_400_000

function validDate(value: string | undefined): Date | null {
  if (!value) return null
  const date = new Date(value)
  return Number.isNaN(date.getTime()) ? null : date
}

function twoDigits(n: number): string {
  return String(n).padStart(2, '0')
}

function clockTime(date: Date): string {
  return `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`
}

/**
 * Today's time, "1 day ago", "{d} days ago" up to a week, else "Jan 5". A
 * later day (a message scheduled for tomorrow) shows its day and time: the
 * time alone would read as today.
 */
export function headerDate(receivedAt: string | undefined, now: Date): TextRef | string {
  const date = validDate(receivedAt)
  if (!date) return ''
  const messageDay = new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime()
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime()
  const days = Math.round((today - messageDay) / DAY_MS)
  if (days < 0) return `${new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric' }).format(date)}, ${clockTime(date)}`
  if (days === 0) return clockTime(date)
  if (days === 1) return { key: 'dayAgo' }
  if (days <= 7) return { key: 'daysAgo', values: { count: days } }
  return new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric' }).format(date)
}

/** "Jan 5, 2024, 14:03" for the header details. */
export function detailsDate(receivedAt: string | undefined): string {
  const date = validDate(receivedAt)
  if (!date) return ''
  const day = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', year: 'numeric' }).format(date)
  return `${day}, ${clockTime(date)}`
}

/** Size in 1024-based units: "512 B", "1.5 KB", "2.3 MB"; empty when unknown. */
export function sizeText(bytes: number | undefined | null): string {
  if (typeof bytes !== 'number' || !(bytes > 0)) return ''
  if (bytes < 1024) return `${bytes} B`
  if (bytes < 1024 * 1024) return `${Math.round((bytes / 1024) * 10) / 10} KB`
  return `${Math.round((bytes / 1048576) * 10) / 10} MB`
}

export const AVATAR_COLORS = ['bg-blue-500', 'bg-green-500', 'bg-purple-500', 'bg-orange-500', 'bg-pink-500', 'bg-cyan-500']

export function avatarLetter(message: Pick<ReaderMessage, 'fromName' | 'fromAddress'>): string {
  const source = (message.fromName || message.fromAddress || '?').trim() || '?'
  return (source[0] ?? '?').toUpperCase()
}

export function avatarColor(letter: string): string {
  return AVATAR_COLORS[letter.charCodeAt(0) % AVATAR_COLORS.length] ?? AVATAR_COLORS[0]!
}

export function senderText(message: Pick<ReaderMessage, 'fromName' | 'fromAddress'>, narrow: boolean): string {
  const text = (message.fromName || message.fromAddress || '').trim()
  return narrow ? (text.split(/\s+/)[0] ?? '') : text
}

const FOLDER_KEYS: Record<string, string> = {
  inbox: 'folders.inbox',
  sent: 'folders.sent',
  drafts: 'folders.drafts',
  trash: 'folders.trash',
  spam: 'folders.spam',
  junk: 'folders.spam',
  archive: 'folders.archive',
  starred: 'folders.starred',
  snoozed: 'folders.snoozed',
  scheduled: 'folders.scheduled',
  'all-mail': 'folders.all',
  allmail: 'folders.all',
}

/** The folder chip: a catalogue key for known folders, else the slug with a capital letter. */
export function folderChip(
  slug: string | undefined,
): { key: string } | { localKey: 'outbox' } | { text: string } | null {
  if (!slug) return null
  const key = FOLDER_KEYS[slug]
  if (key) return { key }
  if (slug === 'outbox') return { localKey: 'outbox' }
  return { text: slug.charAt(0).toUpperCase() + slug.slice(1) }
}

/** Whether "Reply all" reaches anyone beyond the sender: more than one other address among From, To and Cc. */
export function canReplyAll(message: ReaderMessage, activeAddress: string): boolean {
  const me = addressKey(activeAddress)
  const others = new Set<string>()
  for (const entry of [message.fromAddress, ...(message.toAddresses ?? []), ...(message.ccAddresses ?? [])]) {
    const key = addressKey(entry)
    if (key && key !== me) others.add(key)
  }
  return others.size > 1
}

/** The address a message asks to send a read receipt to, if any. */
export function receiptAddress(message: ReaderMessage): string | undefined {
  if (message.dispositionNotificationTo) return message.dispositionNotificationTo
  for (const [name, value] of Object.entries(message.headers ?? {})) {
    if (name.toLowerCase() === 'disposition-notification-to' && value) return value
  }
  return undefined
}
