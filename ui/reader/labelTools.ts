/**
 * The label picker and the label store belong to the mail screen; the
 * message view uses them when the screen provides them (the "Label" button
 * is shown only then).
 */
import type { Component, InjectionKey } from 'vue'

/** How a label request ended; `error` is the failure's message. */
export interface MessageLabelOutcome {
  ok: boolean
  error: string | null
}

export interface MessageLabelStore {
  applyLabel(messageId: string, slug: string): Promise<MessageLabelOutcome>
  removeLabel(messageId: string, slug: string): Promise<MessageLabelOutcome>
}

export interface LabelTools {
  /** A picker with inputs `open`, `mailboxId`, `initialSlugs` and events `apply`, `remove`, `close`. */
  picker: Component
  /** The shared label store of a mailbox. */
  store(mailboxId: string): MessageLabelStore
}

export const LABEL_TOOLS: InjectionKey<LabelTools> = Symbol('label-tools')
