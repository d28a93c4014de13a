/**
 * How the recipient field reads what the user typed: single tokens, the
 * pieces of a pasted list, and the suggestion list it shows for a query.
 */
import type { Recipient } from '@/api/types'
import { isUsableAddress } from './addressParser'

export interface TypedToken {
  email: string
  name?: string
  usable: boolean
}

const NAME_ANGLE = /^([\s\S]*?)\s*<([^<>]+)>$/
const NAME_PARENS = /^([\s\S]*?)\s*\(([^()]+)\)$/

function cleanName(raw: string): string {
  let name = raw.trim()
  // `"Ann Lee" <a@b.c>` names Ann Lee; the quotes are only the typed form.
  if (name.length >= 2 && name.startsWith('"') && name.endsWith('"')) name = name.slice(1, -1).trim()
  return name
}

/** Reads one typed token; `nameFor` supplies a known name for a bare address. */
export function readToken(piece: string, nameFor: (email: string) => string | undefined = () => undefined): TypedToken {
  const text = piece.trim()
  const bracketed = NAME_ANGLE.exec(text) ?? NAME_PARENS.exec(text)
  let email: string
  let name: string | undefined
  if (bracketed) {
    email = (bracketed[2] ?? '').trim().toLowerCase()
    name = cleanName(bracketed[1] ?? '') || undefined
  } else {
    email = text.toLowerCase()
    name = nameFor(email) || undefined
  }
  const token: TypedToken = { email, usable: isUsableAddress(email) }
  if (name) token.name = name
  return token
}

/** The pieces of a typed text, split at every comma and semicolon. */
export function splitTyped(text: string): string[] {
  return text
    .split(/[,;]/)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== '')
}

/**
 * New chips from a typed text: each usable piece whose address no chip has
 * yet. An empty result means the text stays for correction.
 */
export function chipsFromTyped(
  text: string,
  chips: readonly Recipient[],
  nameFor?: (email: string) => string | undefined,
): Recipient[] {
  const added: Recipient[] = []
  for (const piece of splitTyped(text)) {
    const token = readToken(piece, nameFor)
    if (!token.usable) continue
    if (chips.some((chip) => chip.email === token.email) || added.some((chip) => chip.email === token.email)) continue
    added.push(token.name ? { email: token.email, name: token.name } : { email: token.email })
  }
  return added
}

export const FIELD_SUGGESTION_LIMIT = 8

/**
 * The suggestions shown for a query: the book's first, then the service's
 * while there is room, without the query's own address or existing chips.
 */
export function mergeSuggestions(
  query: string,
  fromBook: readonly Recipient[],
  fromService: readonly Recipient[],
  chips: readonly Recipient[],
  limit = FIELD_SUGGESTION_LIMIT,
): Recipient[] {
  const needle = query.trim().toLowerCase()
  if (!needle) return []
  const list: Recipient[] = fromBook.slice(0, limit).map((entry) => ({ ...entry }))
  const seen = new Set(list.map((entry) => entry.email.toLowerCase()))
  for (const entry of fromService) {
    if (list.length >= limit) break
    const key = entry.email.toLowerCase()
    if (seen.has(key)) continue
    seen.add(key)
    list.push({ ...entry })
  }
  const taken = new Set(chips.map((chip) => chip.email.toLowerCase()))
  return list.filter((entry) => {
    const key = entry.email.toLowerCase()
    return key !== needle && !taken.has(key)
  })
}

/** The service's contacts as suggestions: addresses as text, missing names left out, entries without an address dropped. */
export function serviceSuggestions(contacts: unknown): Recipient[] {
  if (!Array.isArray(contacts)) return []
  const result: Recipient[] = []
  for (const contact of contacts) {
    if (typeof contact !== 'object' || contact === null) continue
    const record = contact as { email?: unknown; name?: unknown }
    if (record.email === undefined || record.email === null || record.email === '') continue
    const email = String(record.email)
    const name = typeof record.name === 'string' && record.name ? record.name : undefined
    result.push(name ? { email, name } : { email })
  }
  return result
}

/** A chip's text: "{name} ({email})" with a name, else the address. */
export function chipText(chip: Recipient): string {
  return chip.name ? `${chip.name} (${chip.email})` : chip.email
}

/** Whether two chip lists differ by length, or by address or name at any position. */
export function chipsDiffer(a: readonly Recipient[], b: readonly Recipient[]): boolean {
  if (a.length !== b.length) return true
  return a.some((chip, index) => chip.email !== b[index]?.email || (chip.name ?? '') !== (b[index]?.name ?? ''))
}
