/**
 * Notices of just-sent messages that the service still holds and that can be
 * cancelled until the hold ends. In memory only; the ticker that expires and
 * clears them starts with the first notice and then keeps running.
 */
import { ref, type Ref } from 'vue'
import type { ComposeContext } from './composeContext'

export type UndoSendState = 'pending' | 'canceling' | 'canceled' | 'expired'

export interface UndoSendEntry {
  id: string
  mailboxId: string
  submissionId: string
  createdAt: number
  expiresAt: number
  durationMs: number
  label: string
  state: UndoSendState
  /** The sent message as a compose window, to bring back when the send is cancelled. */
  restore?: ComposeContext
}

export interface UndoSendPush {
  mailboxId: string
  submissionId: string
  undoSeconds: number
  label: string
  restore?: ComposeContext
}

export const UNDO_TICK_MS = 200
/** How long a finished notice stays after its end. */
export const UNDO_LINGER_MS = 3000

export interface UndoSendQueue {
  entries: Ref<UndoSendEntry[]>
  push(request: UndoSendPush): UndoSendEntry
  markCanceling(submissionId: string): void
  markCanceled(submissionId: string): void
  /** After a failed cancel: pending again while the hold lasts, else the message is on its way. */
  markCancelFailed(submissionId: string): void
  dismiss(submissionId: string): void
  /** One pass of the ticker; exposed for tests and the ticker itself. */
  tick(): void
}

export function createUndoSendQueue(now: () => number = Date.now): UndoSendQueue {
  const entries = ref<UndoSendEntry[]>([])
  let ticker: ReturnType<typeof setInterval> | null = null

  function find(submissionId: string): UndoSendEntry | undefined {
    return entries.value.find((entry) => entry.submissionId === submissionId)
  }

  function tick(): void {
    const time = now()
    for (const entry of entries.value) {
      if (entry.state === 'pending' && entry.expiresAt <= time) entry.state = 'expired'
    }
    const kept = entries.value.filter(
      (entry) => entry.state === 'pending' || entry.state === 'canceling' || time - entry.expiresAt < UNDO_LINGER_MS,
    )
    if (kept.length !== entries.value.length) entries.value = kept
  }

  function push(request: UndoSendPush): UndoSendEntry {
    const createdAt = now()
    const durationMs = Math.max(1, request.undoSeconds) * 1000
    const entry: UndoSendEntry = {
      id: request.submissionId || `local-${createdAt}`,
      mailboxId: request.mailboxId,
      submissionId: request.submissionId,
      createdAt,
      expiresAt: createdAt + durationMs,
      durationMs,
      label: request.label,
      state: 'pending',
    }
    if (request.restore) entry.restore = request.restore
    entries.value.push(entry)
    if (!ticker) ticker = setInterval(tick, UNDO_TICK_MS)
    return entries.value[entries.value.length - 1]!
  }

  return {
    entries,
    push,
    tick,
    markCanceling(submissionId) {
      const entry = find(submissionId)
      if (entry?.state === 'pending') entry.state = 'canceling'
    },
    markCanceled(submissionId) {
      const entry = find(submissionId)
      if (!entry) return
      entry.state = 'canceled'
      entry.expiresAt = now()
    },
    markCancelFailed(submissionId) {
      const entry = find(submissionId)
      if (entry?.state !== 'canceling') return
      const time = now()
      if (entry.expiresAt > time) {
        entry.state = 'pending'
      } else {
        // Shown as sent for the usual moment before it goes.
        entry.state = 'expired'
        entry.expiresAt = time
      }
    },
    dismiss(submissionId) {
      entries.value = entries.value.filter((entry) => entry.submissionId !== submissionId)
    },
  }
}

let shared: UndoSendQueue | null = null

export function useUndoSendQueue(): UndoSendQueue {
  if (!shared) shared = createUndoSendQueue()
  return shared
}
