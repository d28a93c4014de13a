/** The round initial shown for a row on phones and in cards. */

const AVATAR_COLOURS = [
  '#ef4444', // red
  '#f97316', // orange
  '#f59e0b', // amber
  '#10b981', // emerald
  '#14b8a6', // teal
  '#0ea5e9', // sky
  '#6366f1', // indigo
  '#8b5cf6', // violet
  '#d946ef', // fuchsia
  '#ec4899', // pink
  '#f43f5e', // rose
] as const

export interface Avatar {
  initial: string
  background: string
}

export function avatarFor(correspondent: string): Avatar {
  const first = Array.from(correspondent.trim())[0]
  const initial = first ? first.toUpperCase() : '?'
  const code = initial.codePointAt(0) ?? 0
  return { initial, background: AVATAR_COLOURS[code % AVATAR_COLOURS.length] }
}
