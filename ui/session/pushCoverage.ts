/**
 * Sign-out asks the push service to stop covering a mailbox before the
 * account's token is gone. Push exists only in the phone shells; their push
 * module registers its `uncoverMailbox` here. Elsewhere there is nothing to
 * stop and the call resolves at once.
 */
export type UncoverMailbox = (mailboxId: string) => Promise<unknown> | unknown

/** Sign-out never waits longer than this for the push service. */
export const PUSH_STOP_CAP_MS = 1500

let uncoverMailbox: UncoverMailbox | null = null

export function registerPushUncover(uncover: UncoverMailbox): () => void {
  uncoverMailbox = uncover
  return () => {
    if (uncoverMailbox === uncover) uncoverMailbox = null
  }
}

/** Resolves when the push service has answered, has failed, or after the cap, whichever comes first. */
export function stopPushCoverage(mailboxId: string, capMs: number = PUSH_STOP_CAP_MS): Promise<void> {
  const uncover = uncoverMailbox
  if (!uncover) return Promise.resolve()
  return new Promise<void>((resolve) => {
    const timer = setTimeout(resolve, capMs)
    const finish = () => {
      clearTimeout(timer)
      resolve()
    }
    try {
      Promise.resolve(uncover(mailboxId)).then(finish, finish)
    } catch {
      finish()
    }
  })
}
