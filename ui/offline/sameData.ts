/**
 * Whether two stored values hold the same data: plain objects with the same
 * keys and equal values, arrays of equal items, equal primitives. Key order
 * does not matter; an absent key and one set to undefined count as the same,
 * as they do once the engine has stored the record.
 */
export function sameData(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false
  if (Array.isArray(a) || Array.isArray(b)) {
    if (!Array.isArray(a) || !Array.isArray(b) || a.length !== b.length) return false
    return a.every((item, index) => sameData(item, b[index]))
  }
  const left = a as Record<string, unknown>
  const right = b as Record<string, unknown>
  const keys = new Set([...Object.keys(left), ...Object.keys(right)])
  for (const key of keys) {
    if (!sameData(left[key], right[key])) return false
  }
  return true
}
