/**
 * The decisions of a horizontal swipe on a row, kept apart from the DOM:
 * when a touch becomes a swipe or a scroll, how far the row follows, and
 * whether a release commits.
 */

export type GesturePhase = 'pending' | 'swipe' | 'scroll'

const START_DISTANCE = 8
const SWIPE_DISTANCE = 10
const VERTICAL_BIAS = 1.2
export const COMMIT_SHARE = 0.4

export function classifyMove(phase: GesturePhase, dx: number, dy: number): GesturePhase {
  if (phase !== 'pending') return phase
  const ax = Math.abs(dx)
  const ay = Math.abs(dy)
  if (Math.max(ax, ay) < START_DISTANCE) return 'pending'
  if (ay > VERTICAL_BIAS * ax) return 'scroll'
  if (ax > SWIPE_DISTANCE) return 'swipe'
  return 'pending'
}

/** How far the row follows the finger: within the row's width, and not towards a side without action. */
export function swipeOffset(dx: number, width: number, hasRightAction: boolean, hasLeftAction: boolean): number {
  const clamped = Math.max(-width, Math.min(width, dx))
  if (clamped > 0 && !hasRightAction) return 0
  if (clamped < 0 && !hasLeftAction) return 0
  return clamped
}

export function commits(offset: number, width: number): boolean {
  return width > 0 && Math.abs(offset) >= COMMIT_SHARE * width
}
