/**
 * Newest-first order of message summaries by `receivedAt`. Each date is
 * parsed once (not on every comparison), which keeps sorting a large cached
 * folder cheap; a missing or unreadable date sorts last.
 */
export function receivedTime(message: { receivedAt?: unknown }): number {
  const time = typeof message.receivedAt === 'string' ? Date.parse(message.receivedAt) : Number.NaN
  return Number.isNaN(time) ? Number.NEGATIVE_INFINITY : time
}

export function sortNewestFirst<T extends { receivedAt?: unknown }>(messages: readonly T[]): T[] {
  const keyed = messages.map((message) => ({ message, time: receivedTime(message) }))
  keyed.sort((a, b) => (a.time === b.time ? 0 : a.time > b.time ? -1 : 1))
  return keyed.map((entry) => entry.message)
}
