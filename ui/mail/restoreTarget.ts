/**
 * Where a message leaves Trash for: the Inbox when it was addressed to the
 * user, Sent when the user wrote it, the Inbox otherwise.
 */
import type { Address, MessageSummary } from '@/api/types'
import type { ReaderMessage } from '@/reader/readerTypes'

export type RestoreFolder = 'INBOX' | 'Sent'

/** The address of a recipient entry, lower-cased; the part in angle brackets when there is one. */
export function plainAddress(entry: Address | string | null | undefined): string {
  if (!entry) return ''
  const raw = typeof entry === 'string' ? entry : entry.email || entry.address || ''
  const bracketed = /<([^>]*)>/.exec(raw)
  return (bracketed ? bracketed[1] ?? '' : raw).trim().toLowerCase()
}

export function restoreFolderOf(message: MessageSummary | undefined, activeAddress: string): RestoreFolder {
  if (!message) return 'INBOX'
  const me = plainAddress(activeAddress)
  if (!me) return 'INBOX'
  const cc = (message as ReaderMessage).ccAddresses ?? []
  const recipients = [...(message.toAddresses ?? []), ...cc].map(plainAddress)
  if (recipients.includes(me)) return 'INBOX'
  if (plainAddress(message.fromAddress) === me) return 'Sent'
  return 'INBOX'
}
