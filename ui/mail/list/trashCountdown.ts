/** How long a message in Trash has before it is removed for good. */

const KEEP_DAYS = 30
const DAY_SECONDS = 86400

export type TrashCountdown = { kind: 'soon' } | { kind: 'one' } | { kind: 'days'; days: number }

export function trashCountdown(trashedAt: number | undefined, nowSeconds: number): TrashCountdown | null {
  if (typeof trashedAt !== 'number' || !Number.isFinite(trashedAt)) return null
  const days = KEEP_DAYS - Math.floor((nowSeconds - trashedAt) / DAY_SECONDS)
  if (days <= 0) return { kind: 'soon' }
  if (days === 1) return { kind: 'one' }
  return { kind: 'days', days }
}
