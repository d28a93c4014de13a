/**
 * The attachment contents a message view holds: thumbnails, inline images,
 * the file being previewed and downloads. Every content comes through the
 * mailbox's sync engine (so stored copies serve offline) and every local
 * object URL the view creates is released when the view goes away.
 */
import { computed, onBeforeUnmount, ref, shallowReactive, watch, type Ref } from 'vue'
import type { Attachment } from '@/api/types'
import { useSyncEngine } from '@/offline/useSyncEngine'
import { useToasts } from '@/shell/useToasts'
import {
  inlineImageKey,
  isImageAttachment,
  listedAttachments,
  referencedParts,
  resolveInlineImages,
} from './attachmentRules'
import { downloadContent, imageContent, previewContent } from './fileSniffing'
import type { ReaderMessage } from './readerTypes'

export interface AttachmentPreview {
  attachment: Attachment
  message: ReaderMessage
  kind: 'image' | 'pdf' | null
  url: string | null
  loading: boolean
  error: string
}

/** How long a download's object URL outlives the click that starts it. */
export const DOWNLOAD_URL_LIFETIME_MS = 5000

function errorText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : ''
}

export function useAttachmentFiles(options: {
  mailboxId: Ref<string>
  messages: Ref<readonly ReaderMessage[]>
  previewFailedText: () => string
}) {
  const toasts = useToasts()
  const thumbnails = shallowReactive(new Map<string, string>())
  const inlineImages = shallowReactive(new Map<string, string>())
  const downloading = shallowReactive(new Set<string>())
  const preview = ref<AttachmentPreview | null>(null)
  const created: string[] = []
  const thumbnailsInFlight = new Set<string>()
  const inlineInFlight = new Set<string>()
  let disposed = false
  let previewToken = 0

  function remember(blob: Blob): string {
    const url = URL.createObjectURL(blob)
    created.push(url)
    return url
  }

  function release(url: string): void {
    URL.revokeObjectURL(url)
    const at = created.indexOf(url)
    if (at >= 0) created.splice(at, 1)
  }

  async function fetchContent(attachment: Attachment, message: ReaderMessage): Promise<Blob> {
    const engine = useSyncEngine(options.mailboxId.value)
    const info: { messageId: string; filename?: string; contentType?: string; size?: number } = {
      messageId: message._id,
    }
    if (attachment.filename) info.filename = attachment.filename
    if (attachment.contentType) info.contentType = attachment.contentType
    if (typeof attachment.size === 'number') info.size = attachment.size
    const result = await engine.downloadAttachment(attachment.blobId, info)
    return result.blob
  }

  async function loadThumbnail(attachment: Attachment, message: ReaderMessage): Promise<void> {
    const blobId = attachment.blobId
    if (thumbnails.has(blobId) || thumbnailsInFlight.has(blobId)) return
    thumbnailsInFlight.add(blobId)
    try {
      const image = await imageContent(await fetchContent(attachment, message))
      if (image && !disposed && !thumbnails.has(blobId)) thumbnails.set(blobId, remember(image))
    } catch {
      // A thumbnail that cannot be loaded leaves the tile with its icon.
    } finally {
      thumbnailsInFlight.delete(blobId)
    }
  }

  async function loadInlineImage(attachment: Attachment, message: ReaderMessage, key: string): Promise<void> {
    if (inlineImages.has(key) || inlineInFlight.has(key)) return
    inlineInFlight.add(key)
    try {
      const image = await imageContent(await fetchContent(attachment, message))
      if (image && !disposed && !inlineImages.has(key)) inlineImages.set(key, remember(image))
    } catch {
      // The body keeps its cid: reference, which draws nothing.
    } finally {
      inlineInFlight.delete(key)
    }
  }

  // Attachments arrive with the body, usually after the conversation was opened,
  // so the attachment lists count as well as the message identifiers.
  const thumbnailKey = computed(() =>
    options.messages.value
      .map((message) => `${message._id}:${(message.attachments ?? []).map((a) => a.blobId).join(',')}`)
      .join('\n'),
  )
  watch(
    thumbnailKey,
    () => {
      for (const message of options.messages.value) {
        for (const attachment of listedAttachments(message.attachments, message.bodyHtml)) {
          if (isImageAttachment(attachment)) void loadThumbnail(attachment, message)
        }
      }
    },
    { immediate: true },
  )

  const inlineKey = computed(() =>
    options.messages.value
      .map((message) => `${message._id}:${message.bodyHtml ? 1 : 0}:${message.attachments?.length ?? 0}`)
      .join('\n'),
  )
  watch(
    inlineKey,
    () => {
      for (const message of options.messages.value) {
        if (!message.bodyHtml || !/cid:/i.test(message.bodyHtml)) continue
        for (const { attachment, contentId } of referencedParts(message.attachments, message.bodyHtml)) {
          void loadInlineImage(attachment, message, inlineImageKey(message._id, contentId))
        }
      }
    },
    { immediate: true },
  )

  /** The body with its cid: images pointed at their local copies. */
  function resolvedHtml(message: ReaderMessage): string {
    return resolveInlineImages(message.bodyHtml ?? '', message._id, inlineImages)
  }

  async function download(attachment: Attachment, message: ReaderMessage): Promise<void> {
    const blobId = attachment.blobId
    if (downloading.has(blobId)) return
    downloading.add(blobId)
    try {
      const blob = downloadContent(await fetchContent(attachment, message))
      const url = URL.createObjectURL(blob)
      const anchor = document.createElement('a')
      anchor.href = url
      anchor.download = attachment.filename || 'attachment'
      anchor.rel = 'noopener'
      anchor.style.display = 'none'
      document.body.appendChild(anchor)
      try {
        anchor.click()
      } finally {
        anchor.remove()
        setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_URL_LIFETIME_MS)
      }
    } catch (error) {
      toasts.error('Download failed', errorText(error) || 'Could not download attachment')
    } finally {
      downloading.delete(blobId)
    }
  }

  function closePreview(): void {
    previewToken++
    const current = preview.value
    preview.value = null
    if (current?.url && current.url !== thumbnails.get(current.attachment.blobId)) release(current.url)
  }

  async function openPreview(attachment: Attachment, message: ReaderMessage): Promise<void> {
    closePreview()
    const token = ++previewToken
    const thumbnail = thumbnails.get(attachment.blobId)
    if (thumbnail && isImageAttachment(attachment)) {
      preview.value = { attachment, message, kind: 'image', url: thumbnail, loading: false, error: '' }
      return
    }
    const pending: AttachmentPreview = { attachment, message, kind: null, url: null, loading: true, error: '' }
    preview.value = pending
    try {
      const content = await previewContent(await fetchContent(attachment, message))
      if (token !== previewToken || disposed) return
      preview.value = content
        ? { ...pending, kind: content.kind, url: remember(content.blob), loading: false }
        : { ...pending, loading: false, error: options.previewFailedText() }
    } catch (error) {
      if (token !== previewToken || disposed) return
      preview.value = { ...pending, loading: false, error: errorText(error) || options.previewFailedText() }
    }
  }

  onBeforeUnmount(() => {
    disposed = true
    previewToken++
    preview.value = null
    for (const url of created.splice(0)) URL.revokeObjectURL(url)
    thumbnails.clear()
    inlineImages.clear()
  })

  return { thumbnails, inlineImages, downloading, preview, download, openPreview, closePreview, resolvedHtml }
}
