/**
 * Writes messages as the service lists them into the local copy, the way the
 * background writers do (the local copy's summary mapping, one bulk write in
 * engine-sized slices). The test hooks use it to give a test mailbox a large
 * local copy without waiting for pages to be reconciled one by one.
 */
import { mapMessageSummary } from '@/api/summaryMapping'
import type { WireMessageSummary } from '@/api/types'
import { getOfflineStore } from './offlineStore'

export async function putServiceMessages(
  mailboxId: string,
  slug: string,
  messages: readonly WireMessageSummary[],
): Promise<number> {
  const summaries = messages.map((message) => mapMessageSummary(message, { mailboxId, folder: slug, variant: 'cache' }))
  await getOfflineStore(mailboxId).putMessages(summaries)
  return summaries.length
}
