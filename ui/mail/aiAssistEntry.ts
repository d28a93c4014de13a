/**
 * How the command palette reaches the writing assistance, which belongs to
 * a compose window: the compose windows register an opener here that shows
 * the assistance of the frontmost window, or of a new one.
 */
export type AiAssistOpener = () => void

let opener: AiAssistOpener | null = null

export function registerAiAssistOpener(target: AiAssistOpener): () => void {
  opener = target
  return () => {
    if (opener === target) opener = null
  }
}

/** Whether an opener took the request. */
export function openAiAssist(): boolean {
  if (!opener) return false
  opener()
  return true
}
