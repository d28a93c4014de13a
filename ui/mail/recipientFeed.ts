/**
 * The mail view hands every listed sender (with name) and recipient to the
 * application's address book of seen addresses, which the recipient fields
 * suggest from. The book registers itself here when it is created; until
 * then listed addresses are not collected.
 */
import type { Address, MessageSummary } from '@/api/types'

export interface SeenAddressBook {
  add(text: string, name?: string): void
}

let book: SeenAddressBook | null = null

export function registerSeenAddressBook(target: SeenAddressBook): () => void {
  book = target
  return () => {
    if (book === target) book = null
  }
}

function recipientText(entry: Address | string): string {
  if (typeof entry === 'string') return entry
  return entry.email || entry.address || ''
}

export function feedSeenAddresses(messages: readonly MessageSummary[]): void {
  const target = book
  if (!target) return
  for (const message of messages) {
    try {
      if (message.fromAddress) target.add(message.fromAddress, message.fromName || undefined)
      for (const entry of message.toAddresses ?? []) {
        const text = recipientText(entry)
        if (text) target.add(text)
      }
    } catch (error) {
      console.warn('Failed to record listed addresses:', error)
    }
  }
}
