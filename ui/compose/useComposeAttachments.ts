/**
 * The files a message carries while it is written: chosen files are handled
 * one after another, dangerous types are kept as blocked chips and never
 * uploaded, and a chip removed while its upload runs drops the result.
 */
import { computed, ref } from 'vue'
import type { OutgoingAttachment, UploadResult } from '@/api/types'
import { useToasts } from '@/shell/useToasts'
import { isBlockedAttachment } from './attachmentRules'

export type AttachmentStatus = 'uploading' | 'ready' | 'error' | 'blocked'

export interface ComposeAttachment {
  localId: string
  name: string
  size: number
  type: string
  status: AttachmentStatus
  blobId?: string
  error?: string
}

export interface ComposeAttachmentOptions {
  /** The mailbox the files are uploaded to; none stops the choice with a toast. */
  mailboxId: () => string | undefined
  upload: (mailboxId: string, file: File) => Promise<UploadResult>
  /** Whether dangerous types become blocked chips (default true). */
  blockDangerousTypes?: boolean
  /** Start of every entry's local id (default "att_"). */
  idPrefix?: string
}

const FALLBACK_TYPE = 'application/octet-stream'

function errorText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : 'Upload failed'
}

/**
 * The files a file input's change event carries. The input is emptied at once so that
 * choosing the same file again still reports a change.
 */
export function takeChosenFiles(event: Event): File[] {
  const input = event.target as HTMLInputElement
  const chosen = Array.from(input.files ?? [])
  input.value = ''
  return chosen
}

export function useComposeAttachments(options: ComposeAttachmentOptions) {
  const toasts = useToasts()
  const attachments = ref<ComposeAttachment[]>([])
  const blockTypes = options.blockDangerousTypes ?? true
  const prefix = options.idPrefix ?? 'att_'
  let counter = 0

  function nextId(): string {
    counter += 1
    return `${prefix}${Date.now().toString(36)}_${counter}`
  }

  function find(localId: string): ComposeAttachment | undefined {
    return attachments.value.find((entry) => entry.localId === localId)
  }

  const uploading = computed(() => attachments.value.some((entry) => entry.status === 'uploading'))
  const hasFailed = computed(() => attachments.value.some((entry) => entry.status === 'error'))
  /** What a request carries: the uploaded files only. */
  const ready = computed<OutgoingAttachment[]>(() =>
    attachments.value
      .filter((entry) => entry.status === 'ready' && entry.blobId)
      .map((entry) => ({ blobId: entry.blobId as string, name: entry.name, type: entry.type, size: entry.size })),
  )

  async function uploadOne(mailboxId: string, file: File): Promise<void> {
    const type = file.type || FALLBACK_TYPE
    if (blockTypes && isBlockedAttachment(file.name)) {
      attachments.value.push({ localId: nextId(), name: file.name, size: file.size, type, status: 'blocked' })
      return
    }
    const localId = nextId()
    attachments.value.push({ localId, name: file.name, size: file.size, type, status: 'uploading' })
    try {
      const result = await options.upload(mailboxId, file)
      const entry = find(localId)
      if (!entry) return
      entry.status = 'ready'
      entry.blobId = result.blobId
      entry.type = result.type || type
      entry.size = typeof result.size === 'number' ? result.size : file.size
    } catch (error) {
      const entry = find(localId)
      if (!entry) return
      const message = errorText(error)
      entry.status = 'error'
      entry.error = message
      toasts.error('Attach failed', `${file.name}: ${message}`)
    }
  }

  /** Adds the chosen files in order; each upload starts when the one before has ended. */
  async function addFiles(files: Iterable<File>): Promise<void> {
    const mailboxId = options.mailboxId()
    if (!mailboxId) {
      toasts.error('Attach failed', 'Missing mailbox context')
      return
    }
    for (const file of Array.from(files)) await uploadOne(mailboxId, file)
  }

  /** Files uploaded earlier, such as those of a message taken back for editing. */
  function addReady(list: readonly OutgoingAttachment[]): void {
    for (const item of list) {
      if (!item.blobId) continue
      attachments.value.push({
        localId: nextId(),
        name: item.name,
        size: item.size,
        type: item.type || FALLBACK_TYPE,
        status: 'ready',
        blobId: item.blobId,
      })
    }
  }

  function remove(localId: string): void {
    attachments.value = attachments.value.filter((entry) => entry.localId !== localId)
  }

  return { attachments, uploading, hasFailed, ready, addFiles, addReady, remove }
}
