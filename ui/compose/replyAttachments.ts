/**
 * The files of an inline reply: those the user chooses, and for a forward the
 * answered message's own files, which fetch themselves and then upload like
 * chosen ones so that any service takes them as ordinary attachments.
 */
import { computed, ref } from 'vue'
import type { Attachment, OutgoingAttachment, UploadResult } from '@/api/types'
import { listedAttachments } from '@/reader/attachmentRules'
import { useComposeAttachments } from './useComposeAttachments'

export interface ReplyAttachmentChip {
  localId: string
  name: string
  size: number
  status: 'uploading' | 'ready' | 'error'
  error?: string
}

export interface ReplyAttachmentOptions {
  mailboxId: () => string
  message: () => { _id: string; attachments?: Attachment[]; bodyHtml?: string }
  fetchPart: (attachment: Attachment) => Promise<Blob>
  upload: (mailboxId: string, file: File) => Promise<UploadResult>
}

interface Fetching {
  localId: string
  name: string
  size: number
  status: 'uploading' | 'error'
  error?: string
}

function errorText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback
}

export function useReplyAttachments(options: ReplyAttachmentOptions) {
  // Answers carry whatever the user attaches: the compose window's blocked types do not apply here.
  const uploads = useComposeAttachments({
    mailboxId: options.mailboxId,
    upload: options.upload,
    blockDangerousTypes: false,
    idPrefix: 'ratt_',
  })
  const fetching = ref<Fetching[]>([])
  let forwarded = false
  let counter = 0

  const chips = computed<ReplyAttachmentChip[]>(() => [
    ...uploads.attachments.value.map((entry) => ({
      localId: entry.localId,
      name: entry.name,
      size: entry.size,
      status: entry.status === 'ready' ? ('ready' as const) : entry.status === 'uploading' ? ('uploading' as const) : ('error' as const),
      ...(entry.error ? { error: entry.error } : {}),
    })),
    ...fetching.value.map((entry) => ({ ...entry })),
  ])
  const uploading = computed(() => chips.value.some((chip) => chip.status === 'uploading'))
  const failed = computed(() => chips.value.some((chip) => chip.status === 'error'))

  function remove(localId: string): void {
    if (fetching.value.some((entry) => entry.localId === localId)) {
      fetching.value = fetching.value.filter((entry) => entry.localId !== localId)
    } else {
      uploads.remove(localId)
    }
  }

  /** Starts bringing the answered message's listed files along, once per editor. */
  async function forwardListed(): Promise<void> {
    if (forwarded) return
    forwarded = true
    const message = options.message()
    const parts = listedAttachments(message.attachments, message.bodyHtml)
    const pending = parts.map((attachment) => ({
      attachment,
      entry: {
        localId: `ratt_fwd_${Date.now().toString(36)}_${++counter}`,
        name: attachment.filename || 'attachment',
        size: attachment.size || 0,
        status: 'uploading' as const,
      },
    }))
    fetching.value = [...fetching.value, ...pending.map((item) => item.entry)]
    for (const { attachment, entry } of pending) {
      if (!fetching.value.some((item) => item.localId === entry.localId)) continue
      try {
        const blob = await options.fetchPart(attachment)
        // Removed while it was fetched: nothing more to do for it.
        if (!fetching.value.some((item) => item.localId === entry.localId)) continue
        fetching.value = fetching.value.filter((item) => item.localId !== entry.localId)
        const type = attachment.contentType || blob.type || 'application/octet-stream'
        await uploads.addFiles([new File([blob], entry.name, { type })])
      } catch (error) {
        console.error('Failed to fetch a forwarded attachment:', error)
        fetching.value = fetching.value.map((item) =>
          item.localId === entry.localId ? { ...item, status: 'error' as const, error: errorText(error, 'Download failed') } : item,
        )
      }
    }
  }

  return {
    chips,
    uploading,
    failed,
    add: (files: File[]) => void uploads.addFiles(files),
    remove,
    ready: (): OutgoingAttachment[] => uploads.ready.value,
    forwardListed: () => void forwardListed(),
  }
}
