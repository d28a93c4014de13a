/** The numbers of pull-to-refresh: how the indicator follows the finger and when a pull refreshes. */

export const PULL_THRESHOLD = 72
export const REFRESH_HOLD = 56
const RESISTANCE = 0.35

/** Indicator offset for a pull of `distance` px: one to one up to the threshold, damped beyond. */
export function pullOffset(distance: number): number {
  if (distance <= 0) return 0
  return distance <= PULL_THRESHOLD ? distance : PULL_THRESHOLD + (distance - PULL_THRESHOLD) * RESISTANCE
}

/** The indicator turns 4 degrees per px, up to the threshold. */
export function pullRotation(offset: number): number {
  return Math.min(offset, PULL_THRESHOLD) * 4
}
