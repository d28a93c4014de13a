/**
 * What a compose window was opened with and the latest content it reported.
 * The stack keeps one per window; the window takes its fields as inputs.
 */
import type { OutgoingAttachment, Recipient } from '@/api/types'
import type { RecipientInput } from './addressParser'

export interface ComposeContext {
  /** The mailbox the message is sent from. */
  mailboxId: string
  from?: string
  signature?: string
  signatureMode?: string
  initialTo?: RecipientInput[]
  initialCc?: RecipientInput[]
  initialBcc?: RecipientInput[]
  initialSubject?: string
  initialBody?: string
  identityId?: string
  initialDraftId?: string
  /** Raised after every failed send so the window leaves its sending state. */
  sendResetNonce?: number
  /** Attachments already on the service, for a message brought back by Undo. */
  initialAttachments?: OutgoingAttachment[]
  /** The window starts with unsaved changes (a message brought back by Undo exists nowhere else). */
  startsUnsaved?: boolean
  /** The message a continued reply draft answers, so its answer stays in that conversation. */
  inReplyTo?: string
  /** That message's ancestry, oldest first, ending with it. */
  references?: string
}

export interface ComposeWindowRecord {
  id: number
  context: ComposeContext
  minimized: boolean
  maximized: boolean
}

/** "send" from a window. */
export interface ComposeSendEvent {
  from?: string
  to: Recipient[]
  cc: Recipient[]
  bcc: Recipient[]
  subject: string
  body: string
  requestReadReceipt?: boolean
  identityId?: string
  attachments?: OutgoingAttachment[]
  plainText?: boolean
  draftId?: string
}

/** "save-draft" from a window. */
export interface ComposeDraftEvent {
  to: Recipient[]
  cc: Recipient[]
  bcc: Recipient[]
  subject: string
  body: string
  oldDraftId?: string
}

/** "context-update" from a window. */
export interface ComposeContentEvent {
  to: Recipient[]
  cc: Recipient[]
  bcc: Recipient[]
  subject: string
  body: string
}

/** "discard" from a window. */
export interface ComposeDiscardEvent {
  draftId?: string
}
