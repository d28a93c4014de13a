/**
 * How the mail view opens compose windows. The stack of compose windows
 * lives in the application root and registers its opener here; the mail view
 * asks through it and learns whether a window opened.
 */
import type { MessageSummary } from '@/api/types'

export interface ComposeRequest {
  mailboxId: string
  from: string
  signature: string
  signatureMode: string
}

export interface ComposeOpener {
  /** A new, empty message. */
  openNew(request: ComposeRequest): void
  /** A saved draft: its existing window comes forward, else a new one loads it. */
  openDraft(request: ComposeRequest, draft: MessageSummary): void
}

let opener: ComposeOpener | null = null

export function registerComposeOpener(target: ComposeOpener): () => void {
  opener = target
  return () => {
    if (opener === target) opener = null
  }
}

export function openNewCompose(request: ComposeRequest): boolean {
  if (!opener) return false
  opener.openNew(request)
  return true
}

export function openDraftCompose(request: ComposeRequest, draft: MessageSummary): boolean {
  if (!opener) return false
  opener.openDraft(request, draft)
  return true
}
