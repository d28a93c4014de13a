/** What the inline reply editor and the mail view's controller hand each other. */
import type { OutgoingAttachment, Recipient } from '@/api/types'

export type ReplyMode = 'reply' | 'replyall' | 'forward'

/** The finished answer, handed to the controller with "send". */
export interface ReplyRequest {
  to: Recipient[]
  subject: string
  /** The new text followed by the quote block. */
  body: string
  mode: ReplyMode
  inReplyTo?: string
  references?: string
  attachments?: OutgoingAttachment[]
}

/** A reply kept as a draft: the new text only, without the quote. */
export interface ReplyDraftRequest {
  to: Recipient[]
  subject: string
  body: string
  inReplyTo?: string
  references?: string
}
