/**
 * Messages an optimistic action just took out of a list. The service may
 * still list them for a moment (an answer that left before the action
 * arrived), so every list loaded meanwhile leaves them out.
 */
export const RECENTLY_ACTED_MS = 30_000

export interface RecentlyActed {
  add(ids: readonly string[]): void
  remove(id: string): void
  has(id: string): boolean
  /** Forgets entries older than the hold time. */
  prune(): void
  /** The list without the identifiers held. */
  filter<T extends { _id: string }>(list: readonly T[]): T[]
}

export function createRecentlyActed(now: () => number = Date.now): RecentlyActed {
  const actedAt = new Map<string, number>()
  return {
    add(ids) {
      const at = now()
      for (const id of ids) actedAt.set(id, at)
    },
    remove(id) {
      actedAt.delete(id)
    },
    has(id) {
      return actedAt.has(id)
    },
    prune() {
      const cutOff = now() - RECENTLY_ACTED_MS
      for (const [id, at] of actedAt) if (at < cutOff) actedAt.delete(id)
    },
    filter(list) {
      if (actedAt.size === 0) return [...list]
      return list.filter((message) => !actedAt.has(message._id))
    },
  }
}
