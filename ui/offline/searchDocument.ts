/**
 * The search index's record of one message of the local copy: what the
 * search language filters on, and the message's searchable fields as folded
 * words. The body's words come from the stored body when the copy holds one,
 * else from the preview.
 */
import type { MessageSummary } from '@/api/types'
import { bodyReadableText, foldedField } from './searchText'

/** The service looks at no more of a body than this; the local copy does the same. */
export const BODY_TEXT_LIMIT = 64 * 1024

export interface SearchDocument {
  /** The message's `_id`: the key. */
  id: string
  folder: string
  /** Milliseconds since the epoch; 0 when the date cannot be read. */
  receivedAt: number
  sizeBytes: number
  hasAttachments: boolean
  isRead: boolean
  isStarred: boolean
  /** Label slugs in lower case. */
  labels: string[]
  subject: string
  /** Sender name and address. */
  sender: string
  recipients: string
  /** Words of the Cc list, known where the copy holds the body (it travels with the body). */
  cc: string
  /** Words of the body, or of the preview when no body is stored. */
  body: string
  hasBody: boolean
}

function dateMillis(value: string | undefined): number {
  const parsed = value ? Date.parse(value) : NaN
  return Number.isFinite(parsed) ? parsed : 0
}

function recipientsText(value: unknown): string {
  if (!Array.isArray(value)) return ''
  return value
    .map((entry) => {
      if (typeof entry === 'string') return entry
      if (entry && typeof entry === 'object') {
        const { name, email } = entry as { name?: unknown; email?: unknown }
        return [name, email].filter((part) => typeof part === 'string').join(' ')
      }
      return ''
    })
    .join(', ')
}

/** What the summary mapping shows for a message without a subject; the message itself has none to find. */
const NO_SUBJECT = '(No Subject)'

export interface StoredBody {
  text?: string
  html?: string
  cc?: unknown
}

export function bodyWords(body: StoredBody | undefined): string {
  return foldedField(bodyReadableText(body).slice(0, BODY_TEXT_LIMIT))
}

function ccWords(body: StoredBody | undefined): string {
  if (!body) return ''
  return foldedField(typeof body.cc === 'string' ? body.cc : recipientsText(body.cc))
}

/** The index record of a summary; `body` when the copy holds the message's body. */
export function searchDocumentOf(message: MessageSummary, body?: StoredBody): SearchDocument {
  const words = body ? bodyWords(body) : ''
  const hasBody = words !== ''
  return {
    id: message._id,
    folder: (message.folder || '').toLowerCase(),
    receivedAt: dateMillis(message.receivedAt),
    sizeBytes: typeof message.sizeBytes === 'number' ? message.sizeBytes : 0,
    hasAttachments: Boolean(message.hasAttachments),
    isRead: Boolean(message.isRead),
    isStarred: Boolean(message.isStarred),
    labels: Array.isArray(message.labelSlugs) ? message.labelSlugs.map((slug) => String(slug).toLowerCase()) : [],
    subject: message.subject === NO_SUBJECT ? '' : foldedField(message.subject),
    sender: foldedField(message.fromName, message.fromAddress),
    recipients: foldedField(recipientsText(message.toAddresses)),
    cc: ccWords(body),
    body: hasBody ? words : foldedField(message.preview),
    hasBody,
  }
}

/** The same record with the words of a newly stored body. */
export function withBody(document: SearchDocument, body: StoredBody): SearchDocument {
  const words = bodyWords(body)
  const cc = ccWords(body) || document.cc
  return words ? { ...document, body: words, hasBody: true, cc } : { ...document, cc }
}
