/**
 * Lenient reading of addresses as people type, paste or receive them:
 * `Name <a@b.c>`, `"Name" <a@b.c>`, a bare address, or an address somewhere
 * inside other text. The address keeps its letter case.
 */
import type { Recipient } from '@/api/types'

export type { Recipient }

/** A recipient as callers may hold it: a text in any accepted form, or a record. */
export type RecipientInput = string | { email?: unknown; name?: unknown }

const ADDRESS_CHARS = '[^\\s@<>",;]'
const VALID_ADDRESS = new RegExp(`^${ADDRESS_CHARS}+@${ADDRESS_CHARS}+\\.${ADDRESS_CHARS}+$`)
const ADDRESS_RUN = new RegExp(`${ADDRESS_CHARS}+@${ADDRESS_CHARS}+\\.${ADDRESS_CHARS}+`)
const ANGLE_TAIL = /<([^<>]+)>\s*$/

function isValidAddress(text: string): boolean {
  return VALID_ADDRESS.test(text)
}

function stripOuterQuotes(text: string): string {
  let result = text
  if (result.startsWith('"')) result = result.slice(1)
  if (result.endsWith('"')) result = result.slice(0, -1)
  return result
}

function withName(email: string, name: string): Recipient {
  return name ? { email, name } : { email }
}

/** One text in, one recipient or null out. */
export function parseAddress(input: string): Recipient | null {
  if (typeof input !== 'string') return null
  const text = input.trim()
  if (!text) return null

  const angle = ANGLE_TAIL.exec(text)
  if (angle) {
    const inner = (angle[1] ?? '').trim()
    if (isValidAddress(inner)) {
      const name = stripOuterQuotes(text.slice(0, angle.index).trim()).trim()
      return withName(inner, name)
    }
  }

  const unquoted = stripOuterQuotes(text).trim()
  if (isValidAddress(unquoted)) return { email: unquoted }

  const run = ADDRESS_RUN.exec(text)
  if (run) {
    const name = text.slice(0, run.index).replace(/["<>]/g, '').trim()
    return withName(run[0], name)
  }
  return null
}

function fromRecord(record: { email?: unknown; name?: unknown }): Recipient | null {
  if (typeof record.email !== 'string' || record.email.trim() === '') return null
  const result: Recipient = { email: record.email }
  if (typeof record.name === 'string' && record.name !== '') result.name = record.name
  return result
}

/**
 * Splits a text at commas and semicolons that stand outside double quotes
 * and angle brackets, so `"Doe, Jane" <j@x.y>` stays one piece.
 */
export function splitAddressList(text: string): string[] {
  const pieces: string[] = []
  let current = ''
  let quoted = false
  let angled = false
  for (const char of text) {
    if (char === '"' && !angled) quoted = !quoted
    else if (char === '<' && !quoted) angled = true
    else if (char === '>' && !quoted) angled = false
    if ((char === ',' || char === ';') && !quoted && !angled) {
      pieces.push(current)
      current = ''
    } else {
      current += char
    }
  }
  pieces.push(current)
  return pieces.map((piece) => piece.trim()).filter((piece) => piece !== '')
}

/**
 * Reads recipients leniently. A text may hold several addresses separated by
 * commas or semicolons; in a list, each text is one address and a record with
 * an address is taken as it is. Pieces that hold no address are dropped.
 */
export function parseAddresses(input: RecipientInput | readonly RecipientInput[] | null | undefined): Recipient[] {
  if (input === null || input === undefined) return []
  if (typeof input === 'string') {
    return splitAddressList(input)
      .map(parseAddress)
      .filter((recipient): recipient is Recipient => recipient !== null)
  }
  const list = Array.isArray(input) ? input : [input]
  const result: Recipient[] = []
  for (const element of list as readonly RecipientInput[]) {
    const recipient =
      typeof element === 'string'
        ? parseAddress(element)
        : typeof element === 'object' && element !== null
          ? fromRecord(element)
          : null
    if (recipient) result.push(recipient)
  }
  return result
}

const FIELD_ADDRESS = /^[^\s@]+@[^\s@]+\.[^\s@]+$/

/** Whether a single typed address is good enough to become a recipient chip. */
export function isUsableAddress(email: string): boolean {
  return typeof email === 'string' && FIELD_ADDRESS.test(email)
}
