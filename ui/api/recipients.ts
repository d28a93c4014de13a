import type { Address, Attachment } from './types'

/** One recipient as read from a message: a record, or an address text. */
export type RecipientEntry = Address | string

function readEntries(list: unknown[]): RecipientEntry[] {
  const entries: RecipientEntry[] = []
  for (const element of list) {
    if (typeof element === 'string') {
      entries.push(element)
    } else if (typeof element === 'object' && element !== null && !Array.isArray(element)) {
      const record = element as Address
      if (!record.email && typeof record.address === 'string' && record.address) {
        entries.push({ name: typeof record.name === 'string' ? record.name : '', email: record.address })
      } else {
        entries.push(record)
      }
    }
  }
  return entries
}

/**
 * Reads a recipient list as the service may deliver it: a list, a JSON text of
 * a list, one address as text, or a comma-separated text.
 */
export function readRecipientList(value: unknown): RecipientEntry[] {
  if (Array.isArray(value)) return readEntries(value)
  if (typeof value !== 'string') return []
  let parsed: unknown
  try {
    parsed = JSON.parse(value)
  } catch {
    return value
      .split(',')
      .map((part) => part.trim())
      .filter((part) => part !== '')
  }
  return Array.isArray(parsed) ? readEntries(parsed) : [value]
}

function normaliseContentId(contentId: string): string {
  return contentId.replace(/[<>]/g, '').trim().toLowerCase()
}

/** Content-IDs the HTML body references as "cid:…", normalised. */
export function referencedContentIds(html: string | undefined | null): Set<string> {
  const ids = new Set<string>()
  if (!html) return ids
  for (const match of html.matchAll(/cid:([^"'\s)>]+)/gi)) {
    const raw = match[1] ?? ''
    let decoded = raw
    try {
      decoded = decodeURIComponent(raw)
    } catch {
      // A stray "%" is part of the identifier itself.
    }
    ids.add(normaliseContentId(decoded))
  }
  return ids
}

/**
 * An inline part whose Content-ID the HTML body shows through "cid:" is an
 * embedded image, not an attachment to list.
 */
export function isEmbeddedImage(attachment: Attachment, referenced: Set<string>): boolean {
  if (attachment.disposition !== 'inline' || !attachment.contentId) return false
  return referenced.has(normaliseContentId(attachment.contentId))
}

/** The attachments to list for a message, embedded images left out. */
export function listedAttachments(
  attachments: Attachment[] | undefined,
  html: string | undefined | null,
): Attachment[] {
  if (!attachments?.length) return []
  const referenced = referencedContentIds(html)
  return attachments.filter((attachment) => !isEmbeddedImage(attachment, referenced))
}
