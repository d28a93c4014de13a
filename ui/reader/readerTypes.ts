/** The message record the message view shows. */
import type { Address, MessageSummary } from '@/api/types'

/**
 * A message summary with its body, plus the members only some messages
 * carry: the Cc list, a spam score, the read-receipt address and the headers.
 */
export interface ReaderMessage extends MessageSummary {
  ccAddresses?: Array<Address | string>
  spamScore?: number
  dispositionNotificationTo?: string
  headers?: Record<string, string>
}

/** One recipient entry as the service delivers it. */
export type RecipientEntry = Address | string
