/** Colours of labels: the automatic palette and the service's colour record. */
import type { LabelColor } from '@/api/types'

export const DEFAULT_LABEL_COLOR = '#9ca3af'

/** The n-th new label (counting from 0) takes entry n modulo the palette's length. */
export const AUTOMATIC_LABEL_COLORS: readonly string[] = [
  '#d93025', '#e8710a', '#f9ab00', '#34a853', '#1a73e8', '#a142f4', '#f538a0', '#c26401',
  '#0b8043', '#1967d2', '#8e24aa', '#d81b60', '#616161', '#424242', '#795548', '#00897b',
  '#3949ab', '#7cb342', '#fbbc04', '#ea8600', '#f4511e', '#6d4c41', '#546e7a', '#0097a7',
]

export function automaticLabelColor(position: number): string {
  const n = AUTOMATIC_LABEL_COLORS.length
  return AUTOMATIC_LABEL_COLORS[((position % n) + n) % n] as string
}

/** The colour text of a label as read from the service. */
export function readLabelColor(color: unknown): string {
  if (typeof color === 'string') return color
  if (typeof color === 'object' && color !== null) {
    const record = color as LabelColor
    if (typeof record.bg === 'string' && record.bg) return record.bg
    if (typeof record.fg === 'string' && record.fg) return record.fg
  }
  return DEFAULT_LABEL_COLOR
}

/** The colour record the service expects for a colour text. */
export function wireLabelColor(color: string): LabelColor {
  return { bg: color || '#e2e8f0', fg: '#0f172a' }
}

/** The slug of a label's display name. */
export function labelSlug(displayName: string): string {
  return displayName
    .toLowerCase()
    .trim()
    .replace(/\s+/g, '-')
    .replace(/[^a-z0-9\-_/]/g, '')
    .slice(0, 60)
}
