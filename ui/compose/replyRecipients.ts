/**
 * Whom an answer goes to at first, by mode: the sender (or, for the user's
 * own message, its first recipient), everyone on the message but the user, or
 * nobody for a forward.
 */
import type { Address, Recipient } from '@/api/types'
import { parseAddress } from './addressParser'
import type { ReplyMode } from './replyTypes'

/** The parts of the answered message the recipients are worked out from. */
export interface RecipientSource {
  fromAddress?: string
  fromName?: string
  toAddresses?: ReadonlyArray<Address | string>
  ccAddresses?: ReadonlyArray<Address | string>
}

/** One listed address as a recipient, or null when it does not parse; a record's own name wins. */
function readEntry(entry: Address | string | undefined): Recipient | null {
  if (typeof entry === 'string') return parseAddress(entry.trim())
  if (!entry || typeof entry !== 'object') return null
  const text = typeof entry.email === 'string' && entry.email ? entry.email : entry.address
  if (typeof text !== 'string') return null
  const parsed = parseAddress(text.trim())
  if (!parsed) return null
  const name = typeof entry.name === 'string' && entry.name.trim() ? entry.name.trim() : parsed.name
  return name ? { email: parsed.email, name } : { email: parsed.email }
}

function sender(message: RecipientSource): Recipient | null {
  const parsed = readEntry(message.fromAddress ?? '')
  if (!parsed) return null
  const name = message.fromName?.trim()
  return name ? { email: parsed.email, name } : parsed
}

export function isOwnMessage(message: RecipientSource, ownAddress: string): boolean {
  const own = ownAddress.trim().toLowerCase()
  return own !== '' && (message.fromAddress ?? '').trim().toLowerCase() === own
}

export function initialRecipients(message: RecipientSource, mode: ReplyMode, ownAddress: string): Recipient[] {
  if (mode === 'forward') return []
  const own = isOwnMessage(message, ownAddress)
  if (mode === 'reply') {
    const target = own ? readEntry(message.toAddresses?.[0]) : sender(message)
    return target ? [target] : []
  }

  const ownKey = ownAddress.trim().toLowerCase()
  const seen = new Set<string>()
  const result: Recipient[] = []
  const take = (recipient: Recipient | null) => {
    if (!recipient) return
    const key = recipient.email.toLowerCase()
    if (key === ownKey || seen.has(key)) return
    seen.add(key)
    result.push(recipient)
  }
  if (!own) take(sender(message))
  for (const entry of message.toAddresses ?? []) take(readEntry(entry))
  for (const entry of message.ccAddresses ?? []) take(readEntry(entry))
  return result
}
