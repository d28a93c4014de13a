/**
 * The label picker and the label store belong to the mail screen; the
 * message view uses them when the screen provides them (the "Label" button
 * is shown only then).
 */
import type { Component, InjectionKey } from 'vue'

export interface MessageLabelStore {
  applyLabel(messageId: string, slug: string): Promise<unknown>
  removeLabel(messageId: string, slug: string): Promise<unknown>
}

export interface LabelTools {
  /** A picker with inputs `open`, `mailboxId`, `initialSlugs` and events `apply`, `remove`, `close`. */
  picker: Component
  /** The shared label store of a mailbox. */
  store(mailboxId: string): MessageLabelStore
}

export const LABEL_TOOLS: InjectionKey<LabelTools> = Symbol('label-tools')
