/**
 * The list's share of the reading pane, in percent, remembered per mode on
 * this device.
 */
import { readStorage, writeStorage } from '@/shell/storage'

export const MIN_RATIO = 15
export const MAX_RATIO = 80

export function ratioKey(mode: string): string {
  return `quorvel.readingPane.ratio.${mode}`
}

export function defaultRatio(mode: string): number {
  return mode === 'right' ? 40 : 50
}

export function readRatio(mode: string): number {
  const stored = readStorage(ratioKey(mode))
  const value = stored === null || stored.trim() === '' ? Number.NaN : Number(stored)
  return Number.isFinite(value) && value >= MIN_RATIO && value <= MAX_RATIO ? value : defaultRatio(mode)
}

export function saveRatio(mode: string, ratio: number): void {
  writeStorage(ratioKey(mode), String(Math.round(clampRatio(ratio))))
}

export function clampRatio(ratio: number): number {
  return Math.min(MAX_RATIO, Math.max(MIN_RATIO, ratio))
}

/**
 * The ratio for a pointer at `offset` pixels from the pane's leading edge, or
 * null when the pane has no size to measure against. `viewMinSize` pixels stay
 * for the message view.
 */
export function ratioAt(offset: number, size: number, viewMinSize = 0): number | null {
  if (!(size > 0)) return null
  const ratio = clampRatio((offset / size) * 100)
  // The message view keeps room for its toolbar; the list still keeps its minimum.
  const roomForView = ((size - viewMinSize) / size) * 100
  return Math.max(MIN_RATIO, Math.min(ratio, roomForView))
}

/** Width the message view keeps beside the list: its toolbar and a readable line. */
export const VIEW_MIN_WIDTH = 480
