/** Where the compose windows sit along the bottom edge, from the right. */
import type { ComposeWindowRecord } from './composeContext'

export const FIRST_WINDOW_RIGHT_PX = 24
export const WINDOW_GAP_PX = 8
export const OPEN_WINDOW_WIDTH_PX = 620
export const MINIMIZED_WINDOW_WIDTH_PX = 300

/** A maximised window keeps its place in the row so the others do not jump while it is large. */
function rowWidth(record: Pick<ComposeWindowRecord, 'minimized'>): number {
  return record.minimized ? MINIMIZED_WINDOW_WIDTH_PX : OPEN_WINDOW_WIDTH_PX
}

/** Distance from the right edge of each window, in stack order. */
export function rightOffsets(windows: readonly Pick<ComposeWindowRecord, 'id' | 'minimized'>[]): Map<number, number> {
  const offsets = new Map<number, number>()
  let right = FIRST_WINDOW_RIGHT_PX
  for (const record of windows) {
    offsets.set(record.id, right)
    right += rowWidth(record) + WINDOW_GAP_PX
  }
  return offsets
}
