/**
 * The notice after an action on several messages: success when every
 * message went through, the partial count when some did not, the first
 * error when none did.
 */
import { actionText, type ActionWording } from './actionTexts'
import { errorText, type MailViewToasts } from './mailViewContext'

export type { ActionWording } from './actionTexts'

export interface ActionTally {
  total: number
  succeeded: number
  firstError: unknown
}

export function reportOutcome(toasts: MailViewToasts, wording: ActionWording, tally: ActionTally): void {
  const { total, succeeded } = tally
  if (succeeded === total) {
    toasts.success(wording.done, wording.successText)
  } else if (succeeded > 0) {
    toasts.error(
      actionText('partialTitle', { done: wording.done, succeeded, total }),
      actionText('partialText', { failed: total - succeeded, participle: wording.participle }),
    )
  } else {
    toasts.error(wording.failed, errorText(tally.firstError))
  }
}

/** Runs a request per message strictly one after another and counts the outcome. */
export async function runSequentially(
  ids: readonly string[],
  request: (id: string) => Promise<unknown>,
  onFailure: (id: string, error: unknown) => void,
  onEach?: (done: number) => void,
): Promise<ActionTally & { failed: Set<string> }> {
  let succeeded = 0
  let firstError: unknown = null
  const failed = new Set<string>()
  let done = 0
  for (const id of ids) {
    try {
      await request(id)
      succeeded += 1
    } catch (error) {
      if (firstError === null) firstError = error
      failed.add(id)
      onFailure(id, error)
    }
    done += 1
    onEach?.(done)
  }
  return { total: ids.length, succeeded, firstError, failed }
}
