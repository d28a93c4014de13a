/**
 * The background download of all recent mail into the disk archive starts a
 * while after the mail view opens, so that it never competes with the first
 * loads. The worker registers itself here; while none is registered the
 * scheduled start finds nothing to run.
 */
export const BACKFILL_START_DELAY_MS = 12_000

export interface BackfillWorker {
  start(mailboxId: string): void
}

let worker: BackfillWorker | null = null

export function registerBackfillWorker(target: BackfillWorker): () => void {
  worker = target
  return () => {
    if (worker === target) worker = null
  }
}

/** Starts the backfill of the mailbox now; returns whether a worker took it. */
export function startBackfill(mailboxId: string): boolean {
  if (!worker || !mailboxId) return false
  try {
    worker.start(mailboxId)
  } catch (error) {
    console.error('[mail/backfill] worker crashed:', error)
  }
  return true
}

/** Schedules the start; the returned function cancels it (the view leaving first). */
export function scheduleBackfill(mailboxId: string, delayMs: number = BACKFILL_START_DELAY_MS): () => void {
  const timer = setTimeout(() => startBackfill(mailboxId), delayMs)
  return () => clearTimeout(timer)
}
