/**
 * Splits a search text into chips: operator terms first, then the plain words
 * and phrases. Chips come from the one parser of the search language, so a
 * quoted value with escapes stays one chip and a negated term keeps its "-".
 */
import { parseSearchQuery } from '../searchQuery'

export interface QueryChip {
  /** The term as written in the text; removing another chip keeps it unchanged. */
  raw: string
  operator: string | null
  value: string
  negated: boolean
  /** A plain double-quoted phrase. */
  phrase: boolean
}

export function splitQuery(query: string): QueryChip[] {
  const chips = parseSearchQuery(query).map((term) => ({
    raw: term.raw,
    operator: term.name,
    value: term.value,
    negated: term.negated,
    phrase: term.operator === null && term.quoted,
  }))
  return [...chips.filter((chip) => chip.operator !== null), ...chips.filter((chip) => chip.operator === null)]
}

/** What the chip shows: "-" when negated, then the operator with ":" and the value; phrases keep their quotes. */
export function chipText(chip: QueryChip): { sign: string; operator: string; value: string } {
  return {
    sign: chip.negated ? '-' : '',
    operator: chip.operator ? `${chip.operator}:` : '',
    value: chip.phrase ? `"${chip.value}"` : chip.value,
  }
}

export function chipTitle(chip: QueryChip): string {
  const { sign, value } = chipText(chip)
  return chip.operator ? `${sign}${chip.operator}: ${value}` : `${sign}${value}`
}

/** The search text without the chip at `index`: the other chips' raw texts joined by single blanks. */
export function queryWithout(chips: readonly QueryChip[], index: number): string {
  return chips
    .filter((_, position) => position !== index)
    .map((chip) => chip.raw)
    .join(' ')
}
