/**
 * Who a row is with, as the list shows it: the conversation's participants,
 * the recipient in Sent and Drafts, or the sender.
 */
import type { Address } from '@/api/types'
import type { ConversationRow } from '../conversations'
import { recipientName } from './recipientNames'

export interface CorrespondentContext {
  threadingEnabled: boolean
  activeFolder: string
  /** What a draft without recipients reads. */
  draftText: string
}

/** First word of a participant text, and of that the part before the at sign. */
export function shortParticipant(text: string): string {
  const word = text.trim().split(/\s+/)[0] ?? ''
  const at = word.indexOf('@')
  return at > 0 ? word.slice(0, at) : word
}

function participantsText(participants: readonly string[]): string {
  const short = participants.map(shortParticipant)
  if (short.length > 3) return `${short[0]} .. ${short[short.length - 1]}`
  return short.join(', ')
}

const NAMED_ADDRESS = /^\s*(?:"([^"]*)"|([^<]*?))\s*<([^<>]+)>\s*$/

/** A recipient entry shown by name: its written name, else the book's name, else the address. */
export function recipientDisplay(entry: Address | string): string {
  if (typeof entry === 'string') {
    const named = NAMED_ADDRESS.exec(entry)
    if (named) {
      const name = (named[1] ?? named[2] ?? '').trim()
      const address = named[3].trim()
      return name || recipientName(address) || address
    }
    const address = entry.trim()
    return recipientName(address) || address
  }
  const address = (entry.email || entry.address || '').trim()
  return (entry.name ?? '').trim() || recipientName(address) || address
}

export function correspondentText(row: ConversationRow, context: CorrespondentContext): string {
  if (context.threadingEnabled && row.participants.length > 1) return participantsText(row.participants)
  const latest = row.latest
  if (context.activeFolder === 'sent' || context.activeFolder === 'drafts') {
    const first = Array.isArray(latest.toAddresses) ? latest.toAddresses[0] : undefined
    if (first === undefined) return context.draftText
    return recipientDisplay(first) || context.draftText
  }
  return latest.fromName || latest.fromAddress
}
