/**
 * Read and unread marks the user just made. A list the service put together
 * before a mark arrived still carries the old flag; for a short while the
 * mark wins, so that an opened message does not show as unread again.
 */
export const READ_MARK_HOLD_MS = 30_000

export interface ReadMarks {
  set(ids: readonly string[], read: boolean): void
  forget(id: string): void
  /** Lays the marks made within the hold time over a freshly loaded list. */
  apply(list: ReadonlyArray<{ _id: string; isRead: boolean }>): void
}

export function createReadMarks(now: () => number = Date.now): ReadMarks {
  const marks = new Map<string, { read: boolean; at: number }>()
  return {
    set(ids, read) {
      const at = now()
      for (const id of ids) marks.set(id, { read, at })
    },
    forget(id) {
      marks.delete(id)
    },
    apply(list) {
      if (marks.size === 0) return
      const cutOff = now() - READ_MARK_HOLD_MS
      for (const [id, mark] of marks) if (mark.at < cutOff) marks.delete(id)
      for (const message of list) {
        const mark = marks.get(message._id)
        if (mark) message.isRead = mark.read
      }
    },
  }
}
