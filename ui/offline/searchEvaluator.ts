/**
 * Runs a search text over the index of the local copy with the meaning the
 * mail service gives it: every term required, "-" negates, words match at
 * the start of a word in subject, sender, recipients or body, quoted text as
 * a phrase, operator terms on their field or flag, punctuation-only terms as
 * written. Results come newest first.
 *
 * Most terms are decided from what the index keeps in memory. A phrase in a
 * stored body and a punctuation-only term need the stored records; those
 * messages are checked in batches, newest first, only until the limit is met.
 */
import { folderSlugFromName } from '@/mail/folderNames'
import { parseSearchQuery, type QueryTerm } from '@/mail/searchQuery'
import type { CachedMessage } from './offlineRecords'
import type { SearchDocument } from './searchDocument'
import { fieldHasRun, isSearchable, likeContains, searchWords } from './searchText'

/** A search text the service would refuse; the local copy gives no answer for it. */
export class UnsupportedSearchError extends Error {}

type Column = 'subject' | 'sender' | 'recipients' | 'body'
type RawField = 'subject' | 'fromAddress' | 'fromName' | 'recipients' | 'preview'
type Verdict = 'yes' | 'no' | 'maybe'

interface WordsCheck {
  kind: 'words'
  columns: readonly Column[]
  words: string[]
  prefix: boolean
  negated: boolean
}

interface LikeCheck {
  kind: 'like'
  fields: readonly RawField[]
  needle: string
  negated: boolean
}

interface FieldCheck {
  kind: 'field'
  test: (document: SearchDocument) => boolean
  negated: boolean
}

type Check = WordsCheck | LikeCheck | FieldCheck

/** What the evaluator reads: the documents in memory, the body words index and the stored records. */
export interface SearchSource {
  /** Documents newest first; a document with a stored body has its words in `bodyWords`, not in `body`. */
  newestFirst(): readonly IndexedDocument[]
  /** Ordinals of documents whose stored body holds the word; `prefix` takes every word that starts with it. */
  bodyWordOrdinals(word: string, prefix: boolean): ReadonlySet<number>
  /** The stored documents (with body words) and message records of these identifiers. */
  loadStored(ids: readonly string[]): Promise<Map<string, { document?: SearchDocument; message?: CachedMessage }>>
}

export interface IndexedDocument {
  ordinal: number
  document: SearchDocument
}

const ALL_COLUMNS: readonly Column[] = ['subject', 'sender', 'recipients', 'body']
const VERIFY_BATCH = 200

function parseSize(value: string): number | null {
  const lower = value.toLowerCase()
  const match = /^([0-9.]+)(.*)$/.exec(lower)
  if (!match || !/^\d*\.?\d*$/.test(match[1])) return null
  const number = Number(match[1])
  if (!Number.isFinite(number)) return null
  const factors: Record<string, number> = { '': 1, b: 1, k: 1024, kb: 1024, m: 1024 ** 2, mb: 1024 ** 2, g: 1024 ** 3, gb: 1024 ** 3 }
  const factor = factors[match[2]]
  if (factor === undefined || number * factor > 9e15) return null
  return Math.trunc(number * factor)
}

/** Seconds since the epoch of 00:00 UTC of a YYYY/MM/DD (or YYYY-MM-DD) date. */
function parseCalendarDate(value: string): number | null {
  const match = /^(\d{4})([/-])(\d{1,2})\2(\d{1,2})$/.exec(value)
  if (!match) return null
  const [year, month, day] = [Number(match[1]), Number(match[3]), Number(match[4])]
  const at = Date.UTC(year, month - 1, day)
  const check = new Date(at)
  if (check.getUTCFullYear() !== year || check.getUTCMonth() !== month - 1 || check.getUTCDate() !== day) return null
  return at / 1000
}

const SPAM_FOLDERS = new Set(['spam', 'junk'])

function folderTest(value: string): (document: SearchDocument) => boolean {
  let key = value.trim().toLowerCase()
  if (key.startsWith('.')) key = key.slice(1)
  switch (key) {
    case '':
    case 'inbox':
    case 'sent':
    case 'drafts':
    case 'trash':
    case 'archive':
    case 'snoozed': {
      const folder = key || 'inbox'
      return (document) => document.folder === folder
    }
    case 'spam':
    case 'junk':
      return (document) => SPAM_FOLDERS.has(document.folder)
    case 'starred':
      return (document) => document.isStarred && document.folder !== 'trash' && !SPAM_FOLDERS.has(document.folder)
    case 'scheduled':
    case 'outbox':
      return () => false
    case 'anywhere':
    case 'all':
      return () => true
    default: {
      const slug = folderSlugFromName(value.trim())
      return (document) => document.folder === slug
    }
  }
}

function invalid(term: QueryTerm): never {
  throw new UnsupportedSearchError(`Invalid search term ${term.name}:${term.value}`)
}

function textCheck(value: string, columns: readonly Column[], prefix: boolean, likeFields: readonly RawField[], negated: boolean): Check {
  if (isSearchable(value)) return { kind: 'words', columns, words: searchWords(value), prefix, negated }
  return { kind: 'like', fields: likeFields, needle: value, negated }
}

function compile(term: QueryTerm): Check {
  const negated = term.negated
  const field = (test: (document: SearchDocument) => boolean): FieldCheck => ({ kind: 'field', test, negated })
  switch (term.operator) {
    case null:
      return textCheck(term.value, ALL_COLUMNS, !term.quoted, ['subject', 'fromAddress', 'recipients', 'preview'], negated)
    case 'from':
      return textCheck(term.value, ['sender'], true, ['fromAddress', 'fromName'], negated)
    case 'to':
      return textCheck(term.value, ['recipients'], true, ['recipients'], negated)
    case 'subject':
      return textCheck(term.value, ['subject'], true, ['subject'], negated)
    case 'larger':
    case 'smaller': {
      const size = parseSize(term.value)
      if (size === null) invalid(term)
      return field(term.operator === 'larger' ? (d) => d.sizeBytes > size : (d) => d.sizeBytes < size)
    }
    case 'after':
    case 'before': {
      const seconds = parseCalendarDate(term.value)
      if (seconds === null) invalid(term)
      const at = (d: SearchDocument) => Math.floor(d.receivedAt / 1000)
      return field(term.operator === 'after' ? (d) => at(d) >= seconds : (d) => at(d) < seconds)
    }
    case 'in':
      return field(folderTest(term.value))
    case 'has': {
      const key = term.value.toLowerCase()
      if (key !== 'attachment' && key !== 'attachments') invalid(term)
      return field((d) => d.hasAttachments)
    }
    case 'label': {
      const slug = term.value.toLowerCase()
      return field((d) => d.labels.includes(slug))
    }
    case 'is': {
      const tests: Record<string, (d: SearchDocument) => boolean> = {
        unread: (d) => !d.isRead,
        read: (d) => d.isRead,
        starred: (d) => d.isStarred,
        unstarred: (d) => !d.isStarred,
        important: (d) => d.labels.includes('important'),
        snoozed: (d) => d.folder === 'snoozed',
      }
      const test = tests[term.value.toLowerCase()]
      if (!test) invalid(term)
      return field(test)
    }
  }
}

function rawField(message: CachedMessage, field: RawField): string {
  if (field === 'recipients') return Array.isArray(message.toAddresses) ? message.toAddresses.map(String).join(', ') : ''
  const value = message[field]
  return typeof value === 'string' ? value : ''
}

function negate(verdict: Verdict, negated: boolean): Verdict {
  if (!negated || verdict === 'maybe') return verdict
  return verdict === 'yes' ? 'no' : 'yes'
}

function combine(verdicts: Iterable<Verdict>): Verdict {
  let result: Verdict = 'yes'
  for (const verdict of verdicts) {
    if (verdict === 'no') return 'no'
    if (verdict === 'maybe') result = 'maybe'
  }
  return result
}

/** The candidate ordinals of a words check on stored bodies: exact for one word, a superset for a run. */
function bodyCandidates(check: WordsCheck, source: SearchSource): { ordinals: ReadonlySet<number>; exact: boolean } {
  const last = check.words.length - 1
  let ordinals: ReadonlySet<number> = new Set<number>()
  for (let i = 0; i <= last; i += 1) {
    const found = source.bodyWordOrdinals(check.words[i], i === last && check.prefix)
    const before: ReadonlySet<number> = ordinals
    ordinals = i === 0 ? found : new Set<number>([...before].filter((ordinal: number) => found.has(ordinal)))
    if (ordinals.size === 0) break
  }
  return { ordinals, exact: check.words.length === 1 }
}

/** The service keeps To and Cc in one recipients field. */
function columnHasRun(document: SearchDocument, column: Column, check: WordsCheck): boolean {
  if (fieldHasRun(document[column], check.words, check.prefix)) return true
  return column === 'recipients' && fieldHasRun(document.cc ?? '', check.words, check.prefix)
}

/** Decides a query from memory where it can; 'maybe' asks for the stored records. */
function quickVerdict(
  entry: IndexedDocument,
  checks: readonly Check[],
  bodies: Map<WordsCheck, { ordinals: ReadonlySet<number>; exact: boolean }>,
): Verdict {
  const { document } = entry
  return combine(
    checks.map((check): Verdict => {
      if (check.kind === 'field') return negate(check.test(document) ? 'yes' : 'no', check.negated)
      if (check.kind === 'like') return 'maybe'
      let verdict: Verdict = 'no'
      for (const column of check.columns) {
        if (column === 'body' && document.hasBody) {
          const candidates = bodies.get(check)
          if (candidates?.ordinals.has(entry.ordinal)) verdict = candidates.exact ? 'yes' : 'maybe'
        } else if (columnHasRun(document, column, check)) {
          verdict = 'yes'
        }
        if (verdict === 'yes') break
      }
      return negate(verdict, check.negated)
    }),
  )
}

/** The full answer with the stored document (body words) and message record at hand. */
function storedVerdict(document: SearchDocument, message: CachedMessage | undefined, checks: readonly Check[]): boolean {
  return checks.every((check) => {
    let matched: boolean
    if (check.kind === 'field') matched = check.test(document)
    else if (check.kind === 'like') matched = message !== undefined && check.fields.some((field) => likeContains(rawField(message, field), check.needle))
    else matched = check.columns.some((column) => columnHasRun(document, column, check))
    return check.negated ? !matched : matched
  })
}

/** Identifiers of the newest messages matching the text, at most `limit`; an empty text finds nothing. */
export async function evaluateSearch(text: string, source: SearchSource, limit: number): Promise<string[]> {
  const checks = parseSearchQuery(text).map(compile)
  if (checks.length === 0 || limit <= 0) return []
  const bodies = new Map<WordsCheck, { ordinals: ReadonlySet<number>; exact: boolean }>()
  for (const check of checks) {
    if (check.kind === 'words' && check.columns.includes('body')) bodies.set(check, bodyCandidates(check, source))
  }
  const found: string[] = []
  let unsure: SearchDocument[] = []
  const settle = async () => {
    const stored = await source.loadStored(unsure.map((document) => document.id))
    for (const document of unsure) {
      const record = stored.get(document.id)
      if (record?.document && storedVerdict(record.document, record.message, checks)) found.push(document.id)
      if (found.length >= limit) break
    }
    unsure = []
  }
  for (const entry of source.newestFirst()) {
    const verdict = quickVerdict(entry, checks, bodies)
    if (verdict === 'no') continue
    if (verdict === 'yes' && unsure.length === 0) {
      found.push(entry.document.id)
    } else {
      unsure.push(entry.document)
      // A sure match behind unsure ones waits for them, so the order stays newest first.
      if (verdict === 'yes' || unsure.length >= VERIFY_BATCH) await settle()
    }
    if (found.length >= limit) break
  }
  if (unsure.length > 0 && found.length < limit) await settle()
  return found.slice(0, limit)
}
