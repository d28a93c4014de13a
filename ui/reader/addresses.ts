/** Reading the recipient entries the service delivers (texts or address records). */
import type { RecipientEntry } from './readerTypes'

/** The address of an entry, lower-cased: the part inside angle brackets when present. */
export function addressKey(entry: RecipientEntry | null | undefined): string {
  if (!entry) return ''
  const text = typeof entry === 'string' ? entry : (entry.email ?? entry.address ?? '')
  const bracketed = /<([^>]*)>/.exec(text)
  return (bracketed ? (bracketed[1] ?? '') : text).trim().toLowerCase()
}

/** How an entry is named: its name part (the text before the angle brackets), else the entry itself. */
export function namePart(entry: RecipientEntry | null | undefined): string {
  if (!entry) return ''
  if (typeof entry !== 'string') return (entry.name ?? '').trim() || entry.email || entry.address || ''
  const bracket = entry.indexOf('<')
  if (bracket > 0) {
    const name = entry.slice(0, bracket).trim().replace(/^"(.*)"$/, '$1').trim()
    if (name) return name
  }
  return entry.trim()
}

/** The written form of an entry, for the original-source view. */
export function entryText(entry: RecipientEntry): string {
  if (typeof entry === 'string') return entry
  const email = entry.email ?? entry.address ?? ''
  return entry.name ? `${entry.name} <${email}>` : email
}
