/**
 * Which messages of a conversation are listed and which are folded. Long
 * conversations show the first message, a counter of the hidden middle, and
 * the last few messages.
 */

export type ThreadItem = { kind: 'message'; index: number } | { kind: 'hidden'; count: number }

/** How many messages stay listed at the end of a long conversation of n messages. */
export function keptAtEnd(n: number): number {
  if (n <= 10) return 2
  if (n <= 20) return Math.min(4, Math.ceil(n * 0.2))
  return Math.min(6, Math.ceil(n * 0.15))
}

export function threadItems(n: number, showAll: boolean): ThreadItem[] {
  const all = (): ThreadItem[] => Array.from({ length: n }, (_, index) => ({ kind: 'message', index }))
  if (showAll || n <= 4) return all()
  const kept = keptAtEnd(n)
  const hidden = n - 1 - kept
  const items: ThreadItem[] = [{ kind: 'message', index: 0 }]
  if (hidden > 0) items.push({ kind: 'hidden', count: hidden })
  for (let index = n - kept; index < n; index++) items.push({ kind: 'message', index })
  return items
}

/** Positions of the middle messages that the counter stood for; they appear folded once shown. */
export function hiddenPositions(n: number): number[] {
  if (n <= 4) return []
  const kept = keptAtEnd(n)
  return Array.from({ length: Math.max(0, n - kept - 1) }, (_, i) => i + 1)
}

/** Messages folded when a conversation opens: every read message except the last. */
export function initiallyFolded(messages: ReadonlyArray<{ _id: string; isRead: boolean }>): Set<string> {
  const folded = new Set<string>()
  messages.forEach((message, index) => {
    if (index < messages.length - 1 && message.isRead) folded.add(message._id)
  })
  return folded
}
