/**
 * Attachment contents through the local copy: served from it whenever they
 * are stored, stored only while the user asked for offline attachments.
 */
import type { Attachment } from '@/api/types'
import { isCacheable, type SyncContext } from './syncContext'
import { runWorkerPool } from './workerPool'

export interface AttachmentInfo {
  messageId?: string
  filename?: string
  contentType?: string
  size?: number
}

export interface AttachmentResult {
  blob: Blob
  contentType: string
  fromCache: boolean
}

const ATTACHMENT_PREFETCH_WORKERS = 2

/** Fails when the download fails; local-copy failures are only logged. */
export async function downloadAttachment(
  context: SyncContext,
  blobId: string,
  info: AttachmentInfo = {},
): Promise<AttachmentResult> {
  const cacheable = isCacheable(context)
  if (cacheable) {
    try {
      const stored = await context.store.getAttachment(blobId)
      if (stored?.blob) {
        return { blob: stored.blob, contentType: stored.contentType || 'application/octet-stream', fromCache: true }
      }
    } catch (error) {
      console.warn('[mail/sync] attachment cache read failed:', error)
    }
  }

  const { blob, contentType } = await context.api.downloadAttachment(context.mailboxId, blobId, info.filename)

  if (cacheable && context.offline()?.downloadAttachments === true && info.messageId) {
    try {
      await context.store.putAttachment({
        blobId,
        messageId: info.messageId,
        filename: info.filename,
        contentType,
        size: info.size,
        blob,
        cachedAt: Date.now(),
      })
    } catch (error) {
      console.warn('[mail/sync] attachment cache write failed:', error)
    }
  }
  return { blob, contentType, fromCache: false }
}

function isPrefetchCandidate(attachment: Attachment): boolean {
  if (typeof attachment.blobId !== 'string' || !attachment.blobId) return false
  // Inline images are fetched by the message view when they are shown.
  return !(attachment.disposition === 'inline' && attachment.contentId)
}

/** Stores the attachments of a freshly fetched message in the background; failures are ignored. */
export async function prefetchAttachments(
  context: SyncContext,
  messageId: string,
  attachments: readonly Attachment[],
): Promise<void> {
  if (!isCacheable(context) || context.offline()?.downloadAttachments !== true) return
  const candidates = attachments.filter(isPrefetchCandidate)
  await runWorkerPool(candidates, ATTACHMENT_PREFETCH_WORKERS, async (attachment) => {
    const stored = await context.store.getAttachment(attachment.blobId).catch(() => undefined)
    if (stored?.blob) return
    await downloadAttachment(context, attachment.blobId, {
      messageId,
      filename: typeof attachment.filename === 'string' ? attachment.filename : undefined,
      contentType: typeof attachment.contentType === 'string' ? attachment.contentType : undefined,
      size: typeof attachment.size === 'number' ? attachment.size : undefined,
    })
  })
}
