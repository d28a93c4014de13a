/**
 * Fetches the bodies of the first messages of a shown list into memory, so
 * that opening one of them shows its content at once. Reads are peeks: a
 * prefetch never marks a message read.
 */
import type { MessageSummary } from '@/api/types'
import { runWorkerPool } from '@/offline/workerPool'
import type { MailViewContext } from './mailViewContext'

export const BODY_PREFETCH_LIMIT = 50
export const BODY_PREFETCH_WORKERS = 6

export function bodyPrefetchCandidates(list: readonly MessageSummary[]): MessageSummary[] {
  return list
    .slice(0, BODY_PREFETCH_LIMIT)
    .filter((message) => message._id && message.bodyHtml === undefined && message.bodyText === undefined && !message.isDraft)
}

export async function prefetchBodiesInMemory(
  context: MailViewContext,
  list: readonly MessageSummary[],
  serviceFolder: string,
): Promise<void> {
  const mailboxId = context.mailbox().mailboxId
  if (!mailboxId) return
  await runWorkerPool(bodyPrefetchCandidates(list), BODY_PREFETCH_WORKERS, async (message) => {
    const { message: detail } = await context.api.getMessage(mailboxId, message._id, serviceFolder, undefined, {
      peek: true,
    })
    const html = typeof detail?.html === 'string' ? detail.html : ''
    const text = typeof detail?.text === 'string' ? detail.text : ''
    if (!html && !text) return
    const attachments = Array.isArray(detail.attachments) ? detail.attachments : undefined
    context.layout.updateMessageBody(message._id, html, text, attachments, detail)
  })
}
