/** Star variants a row can carry, and how a click steps through the ones in use. */

export type StarShape = 'star' | 'bang' | 'check' | 'question' | 'arrow'

export interface StarVariant {
  id: string
  label: string
  color: string
  shape: StarShape
}

export const STAR_VARIANTS: readonly StarVariant[] = [
  { id: 'yellow-star', label: 'Yellow star', color: '#f4b400', shape: 'star' },
  { id: 'orange-star', label: 'Orange star', color: '#ff7537', shape: 'star' },
  { id: 'red-star', label: 'Red star', color: '#e53935', shape: 'star' },
  { id: 'purple-star', label: 'Purple star', color: '#8e24aa', shape: 'star' },
  { id: 'blue-star', label: 'Blue star', color: '#1a73e8', shape: 'star' },
  { id: 'green-star', label: 'Green star', color: '#34a853', shape: 'star' },
  { id: 'yellow-bang', label: 'Yellow bang', color: '#f4b400', shape: 'bang' },
  { id: 'orange-bang', label: 'Orange bang', color: '#ff7537', shape: 'bang' },
  { id: 'red-bang', label: 'Red bang', color: '#e53935', shape: 'bang' },
  { id: 'green-check', label: 'Green check', color: '#34a853', shape: 'check' },
  { id: 'purple-question', label: 'Purple question', color: '#8e24aa', shape: 'question' },
  { id: 'blue-info', label: 'Blue arrow', color: '#1a73e8', shape: 'arrow' },
]

const BY_ID = new Map(STAR_VARIANTS.map((variant) => [variant.id, variant]))

export function starVariant(id: string | null | undefined): StarVariant | undefined {
  return id ? BY_ID.get(id) : undefined
}

/** The variants in use, in the fixed order; none chosen means the yellow star alone. */
export function variantsInUse(setting: unknown): string[] {
  const chosen = new Set(Array.isArray(setting) ? setting.filter((id): id is string => typeof id === 'string') : [])
  const inUse = STAR_VARIANTS.filter((variant) => chosen.has(variant.id)).map((variant) => variant.id)
  return inUse.length > 0 ? inUse : ['yellow-star']
}

/**
 * The value after a click: unstarred (or a variant not in use) takes the
 * first in use; otherwise step forward, or backward with Shift, ending at
 * none past the last and wrapping to the last before the first.
 */
export function nextStarValue(current: string | null | undefined, inUse: readonly string[], backward = false): string | null {
  if (inUse.length === 0) return null
  const index = current ? inUse.indexOf(current) : -1
  if (index < 0) return inUse[0]
  if (backward) return index === 0 ? inUse[inUse.length - 1] : inUse[index - 1]
  return index === inUse.length - 1 ? null : inUse[index + 1]
}

/** A row's star: its latest message's variant, else the yellow star when starred. */
export function rowStarValue(latestVariant: string | undefined, hasStarred: boolean): string | null {
  if (latestVariant) return latestVariant
  return hasStarred ? 'yellow-star' : null
}
