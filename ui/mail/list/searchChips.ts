/** Splits a search text into chips: operator terms first, then the plain words. */

export interface QueryChip {
  raw: string
  operator: string | null
  value: string
}

const OPERATOR_TERM = /([A-Za-z_]+):("[^"]*"|\S+)/g

export function splitQuery(query: string): QueryChip[] {
  const operators: QueryChip[] = []
  let rest = query
  for (const match of query.matchAll(OPERATOR_TERM)) {
    const raw = match[0]
    const value = match[2].length >= 2 && match[2].startsWith('"') && match[2].endsWith('"') ? match[2].slice(1, -1) : match[2]
    operators.push({ raw, operator: match[1], value })
    rest = rest.replace(raw, ' ')
  }
  const words = rest
    .replace(/\s+/g, ' ')
    .trim()
    .split(' ')
    .filter((word) => word !== '')
    .map((word) => ({ raw: word, operator: null, value: word }))
  return [...operators, ...words]
}

/** The search text without the chip at `index`. */
export function queryWithout(chips: readonly QueryChip[], index: number): string {
  return chips
    .filter((_, position) => position !== index)
    .map((chip) => chip.raw)
    .join(' ')
}
