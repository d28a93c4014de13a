/**
 * The search language as the mail service reads it: blank-separated terms,
 * all required; a leading "-" negates a word, a "quoted phrase" or an
 * operator term; operator values are bare or double-quoted with \" and \\
 * escapes. Only the service's operator names make operator terms: anything
 * else with a colon is an ordinary word, as on the service. The chips, the
 * options dialog and the search of the local copy all read text through here,
 * so they never disagree with the service about what a text means.
 */

export const SEARCH_OPERATORS = [
  'from',
  'to',
  'subject',
  'larger',
  'smaller',
  'after',
  'before',
  'in',
  'has',
  'label',
  'is',
] as const

export type SearchOperator = (typeof SEARCH_OPERATORS)[number]

export interface QueryTerm {
  /** The term as it stands in the text, with its "-" and quotes. */
  raw: string
  negated: boolean
  /** The operator in lower case; null for words and phrases. */
  operator: SearchOperator | null
  /** The operator name as written (its case kept). */
  name: string | null
  /** The value without quotes and escapes. */
  value: string
  /** The value was written in double quotes. */
  quoted: boolean
}

function isBlank(char: string): boolean {
  return /\s/.test(char)
}

function isNameChar(char: string): boolean {
  return /[A-Za-z_]/.test(char)
}

function operatorNamed(name: string): SearchOperator | null {
  const key = name.toLowerCase()
  return (SEARCH_OPERATORS as readonly string[]).includes(key) ? (key as SearchOperator) : null
}

/** Reads a quoted value starting at the opening quote; an unclosed quote runs to the end. */
function readQuoted(text: string, start: number): { value: string; end: number } {
  let value = ''
  let pos = start + 1
  while (pos < text.length) {
    const char = text[pos++]
    if (char === '\\' && pos < text.length) {
      value += text[pos++]
      continue
    }
    if (char === '"') break
    value += char
  }
  return { value, end: pos }
}

function readBare(text: string, start: number): { value: string; end: number } {
  let pos = start
  while (pos < text.length && !isBlank(text[pos])) pos += 1
  return { value: text.slice(start, pos), end: pos }
}

/** Splits a search text into its terms, in the order they stand. Terms with nothing in them are dropped. */
export function parseSearchQuery(text: string): QueryTerm[] {
  const terms: QueryTerm[] = []
  let pos = 0
  while (pos < text.length) {
    if (isBlank(text[pos])) {
      pos += 1
      continue
    }
    const start = pos
    let negated = false
    if (text[pos] === '-' && pos + 1 < text.length && !isBlank(text[pos + 1])) {
      negated = true
      pos += 1
    }
    if (text[pos] === '"') {
      const { value, end } = readQuoted(text, pos)
      pos = end
      if (value.trim()) terms.push({ raw: text.slice(start, end), negated, operator: null, name: null, value, quoted: true })
      continue
    }
    let nameEnd = pos
    while (nameEnd < text.length && isNameChar(text[nameEnd])) nameEnd += 1
    const operator = nameEnd > pos && text[nameEnd] === ':' ? operatorNamed(text.slice(pos, nameEnd)) : null
    if (operator && nameEnd + 1 < text.length && !isBlank(text[nameEnd + 1])) {
      const name = text.slice(pos, nameEnd)
      const valueStart = nameEnd + 1
      const quoted = text[valueStart] === '"'
      const { value, end } = quoted ? readQuoted(text, valueStart) : readBare(text, valueStart)
      pos = end
      if (value.trim()) terms.push({ raw: text.slice(start, end), negated, operator, name, value, quoted })
      continue
    }
    const { value, end } = readBare(text, pos)
    pos = end
    terms.push({ raw: text.slice(start, end), negated, operator: null, name: null, value, quoted: false })
  }
  return terms
}

/**
 * A value as one term of the language: plain values stay as they are; a value
 * holding white space, a double quote or a backslash is quoted with those two
 * escaped, so it can never run into the terms after it.
 */
export function quoteTermValue(value: string): string {
  if (!/[\s"\\]/.test(value)) return value
  return `"${value.replace(/[\\"]/g, (char) => `\\${char}`)}"`
}

/** Whether two terms ask for the same thing (operator names and values compared without case). */
export function sameTerm(a: QueryTerm, b: QueryTerm): boolean {
  return a.negated === b.negated && a.operator === b.operator && a.value.toLowerCase() === b.value.toLowerCase()
}
