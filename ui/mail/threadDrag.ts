/** The drag data of conversations dragged from the message list onto a folder. */
export const THREAD_DRAG_TYPE = 'application/x-quorvel-threads'

function commaSeparated(data: string): string[] {
  return data
    .split(',')
    .map((part) => part.trim())
    .filter((part) => part !== '')
}

/**
 * Message identifiers from the dragged data: a JSON list of texts, or, when
 * the data is not JSON, a comma-separated list. Anything else gives none.
 */
export function parseThreadDragData(data: string | null | undefined): string[] {
  if (typeof data !== 'string' || data.trim() === '') return []
  let parsed: unknown
  try {
    parsed = JSON.parse(data)
  } catch {
    return commaSeparated(data)
  }
  // A lone identifier made of digits is valid JSON too, and still one identifier.
  if (typeof parsed === 'number') return commaSeparated(data)
  if (typeof parsed === 'string') return commaSeparated(parsed)
  if (!Array.isArray(parsed)) return []
  return parsed.filter((entry): entry is string => typeof entry === 'string' && entry.trim() !== '')
}

export function hasThreadDragType(types: readonly string[] | DOMStringList | null | undefined): boolean {
  if (!types) return false
  return Array.from(types as ArrayLike<string>).includes(THREAD_DRAG_TYPE)
}
