/**
 * The application's book of addresses seen in listed mail, which recipient
 * fields suggest from. It lives in memory for the life of the page, shared by
 * all mailboxes; an address keeps the place of its first sighting.
 */
import { registerSeenAddressBook } from '@/mail/recipientFeed'
import { registerRecipientNames } from '@/mail/list/recipientNames'

export interface BookEntry {
  /** The address in lower case. */
  email: string
  name?: string
}

export interface BookAddress {
  email: string
  name?: string
}

const ANGLE_FORM = /^([\s\S]*?)\s*<([^\s<>]+)>$/
const BARE_FORM = /^[^\s<>@]+@[^\s<>@]+\.[^\s<>@]+$/

function stripOuterQuotes(text: string): string {
  let result = text
  if (result.startsWith('"')) result = result.slice(1)
  if (result.endsWith('"')) result = result.slice(0, -1)
  return result
}

/** The book's own reading of an address text: `Name <address>` or a bare address, lower-cased. */
export function parseBookAddress(input: string): BookAddress | null {
  if (typeof input !== 'string') return null
  const text = input.trim()
  if (!text) return null
  const angle = ANGLE_FORM.exec(text)
  if (angle && (angle[2] ?? '').includes('@')) {
    const email = (angle[2] ?? '').toLowerCase()
    const name = stripOuterQuotes(angle[1] ?? '').trim()
    return name ? { email, name } : { email }
  }
  if (BARE_FORM.test(text)) return { email: text.toLowerCase() }
  return null
}

interface StoredEntry {
  email: string
  name?: string
  /** The name in lower case, kept so suggesting does not lower-case on every keystroke. */
  nameKey: string
}

export const DEFAULT_SUGGESTION_LIMIT = 6

export class RecipientBook {
  private readonly entries = new Map<string, StoredEntry>()

  add(text: string, name?: string): void {
    const parsed = parseBookAddress(text)
    if (!parsed) return
    const given = typeof name === 'string' ? name.trim() : ''
    const existing = this.entries.get(parsed.email)
    if (existing) {
      if (!existing.name) {
        const filled = given || parsed.name
        if (filled) {
          existing.name = filled
          existing.nameKey = filled.toLowerCase()
        }
      }
      return
    }
    const chosen = given || parsed.name || ''
    const entry: StoredEntry = { email: parsed.email, nameKey: chosen.toLowerCase() }
    if (chosen) entry.name = chosen
    this.entries.set(parsed.email, entry)
  }

  addMany(list: readonly unknown[]): void {
    for (const element of list) {
      if (typeof element === 'string') {
        this.add(element)
      } else if (typeof element === 'object' && element !== null) {
        const record = element as { email?: unknown; name?: unknown }
        if (typeof record.email === 'string' && record.email) {
          this.add(record.email, typeof record.name === 'string' ? record.name : undefined)
        }
      }
    }
  }

  all(): BookEntry[] {
    return [...this.entries.values()].map(toEntry)
  }

  /** The stored name for an address, looked up by its lower-cased form. */
  nameOf(address: string): string | undefined {
    return this.entries.get(address.trim().toLowerCase())?.name
  }

  get size(): number {
    return this.entries.size
  }

  /** Entries starting with the query first, then those merely containing it, each in first-seen order. */
  suggest(query: string, limit = DEFAULT_SUGGESTION_LIMIT): BookEntry[] {
    const needle = typeof query === 'string' ? query.trim().toLowerCase() : ''
    if (!needle || limit <= 0) return []
    const prefix: StoredEntry[] = []
    const contains: StoredEntry[] = []
    for (const entry of this.entries.values()) {
      if (entry.email.startsWith(needle) || entry.nameKey.startsWith(needle)) {
        prefix.push(entry)
        if (prefix.length >= limit) break
      } else if (contains.length < limit && (entry.email.includes(needle) || entry.nameKey.includes(needle))) {
        contains.push(entry)
      }
    }
    return prefix.concat(contains).slice(0, limit).map(toEntry)
  }
}

function toEntry(stored: StoredEntry): BookEntry {
  return stored.name ? { email: stored.email, name: stored.name } : { email: stored.email }
}

let shared: RecipientBook | null = null

/** The one book of the application. */
export function useRecipientBook(): RecipientBook {
  if (!shared) shared = new RecipientBook()
  return shared
}

/**
 * Lets listed mail feed the book and the message list show its names. Returns
 * a function that disconnects both.
 */
export function connectRecipientBook(book: RecipientBook = useRecipientBook()): () => void {
  const stopFeed = registerSeenAddressBook({ add: (text, name) => book.add(text, name) })
  const stopNames = registerRecipientNames((address) => book.nameOf(address))
  return () => {
    stopFeed()
    stopNames()
  }
}
