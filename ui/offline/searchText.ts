/**
 * Text as the search of the local copy compares it, read the way the mail
 * service's full-text index reads it: words are runs of letters and digits,
 * case and accents folded away, everything else separates words. A field is
 * kept as its folded words joined by single blanks, so a term's words can be
 * looked for as one run.
 */

const WORD = /[\p{L}\p{N}\p{Co}]+/gu
const MARKS = /\p{M}+/gu

/** The folded words of a text. */
export function searchWords(text: string): string[] {
  if (!text) return []
  const folded = text.normalize('NFD').replace(MARKS, '').toLowerCase()
  return folded.match(WORD) ?? []
}

/** A field as stored in the index: its folded words joined by single blanks. */
export function foldedField(...parts: Array<string | null | undefined>): string {
  const words: string[] = []
  for (const part of parts) if (part) for (const word of searchWords(part)) words.push(word)
  return words.join(' ')
}

/**
 * Whether a text holds anything the service's full-text index can look for;
 * a term of punctuation only is looked for as written instead. Characters
 * outside ASCII count as searchable, as they do on the service.
 */
export function isSearchable(value: string): boolean {
  return /[A-Za-z0-9]|[^\x00-\x7f]/.test(value)
}

/**
 * Whether `words` occur as one run in a folded field: every word whole, the
 * last one also as the start of a longer word when `prefix` is set.
 */
export function fieldHasRun(field: string, words: readonly string[], prefix: boolean): boolean {
  if (words.length === 0 || !field) return false
  const run = words.join(' ')
  let from = 0
  for (;;) {
    const at = field.indexOf(run, from)
    if (at < 0) return false
    const startsWord = at === 0 || field.charCodeAt(at - 1) === 32
    const end = at + run.length
    const endsWord = prefix || end === field.length || field.charCodeAt(end) === 32
    if (startsWord && endsWord) return true
    from = at + 1
  }
}

/** The service's substring match (SQL LIKE): case folded for ASCII letters only. */
export function likeContains(field: string | null | undefined, needle: string): boolean {
  if (!field) return false
  const asciiLower = (value: string) => value.replace(/[A-Z]/g, (char) => char.toLowerCase())
  return asciiLower(field).includes(asciiLower(needle))
}

function codePoint(code: number): string {
  return Number.isInteger(code) && code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : ' '
}

/** The readable text of a stored body: its text part, else its HTML without tags, scripts and styles. */
export function bodyReadableText(body: { text?: string; html?: string } | undefined): string {
  if (!body) return ''
  if (body.text && body.text.trim()) return body.text
  if (!body.html) return ''
  return body.html
    .replace(/<(script|style)\b[^>]*>[\s\S]*?<\/\1\s*>/gi, ' ')
    .replace(/<[^>]*>/g, ' ')
    .replace(/&nbsp;/gi, ' ')
    .replace(/&amp;/gi, '&')
    .replace(/&lt;/gi, '<')
    .replace(/&gt;/gi, '>')
    .replace(/&quot;/gi, '"')
    .replace(/&#(\d+);/g, (_, code: string) => codePoint(Number(code)))
    .replace(/&#x([0-9a-f]+);/gi, (_, code: string) => codePoint(parseInt(code, 16)))
}
