/**
 * What the message view shares with the parts that draw one message: the
 * conversation-wide state (per-message choices, attachment contents,
 * invitations, receipts) and the actions that end up as the view's events.
 */
import { inject, type InjectionKey, type Ref } from 'vue'
import type { Attachment } from '@/api/types'
import type { ReaderMessage } from './readerTypes'
import type { MessageRenderingMode } from './useMessageRendering'
import type { useAttachmentFiles } from './useAttachmentFiles'
import type { useInvitations } from './useInvitations'
import type { useReadReceipts } from './useReadReceipts'

export interface ThreadActions {
  reply(message: ReaderMessage): void
  replyAll(message: ReaderMessage): void
  forward(message: ReaderMessage): void
  toggleStar(message: ReaderMessage): void
  setRead(message: ReaderMessage, read: boolean): void
  print(): void
  blockSender(message: ReaderMessage): void
  showOriginal(message: ReaderMessage): void
  deleteConversation(): void
  reportSpam(): void
  previewOrDownload(attachment: Attachment, message: ReaderMessage): void
  download(attachment: Attachment, message: ReaderMessage): void
}

export interface ThreadContext {
  activeAddress: Ref<string>
  narrow: Ref<boolean>
  dark: Ref<boolean>
  renderingMode: Readonly<Ref<MessageRenderingMode>>
  /** The mailbox shows remote images without asking. */
  imagesAlways: Ref<boolean>
  imagesAllowed: Set<string>
  detailsOpen: Set<string>
  openMenu: Ref<string | null>
  loadingBodyIds: Ref<ReadonlySet<string>>
  attachments: ReturnType<typeof useAttachmentFiles>
  invitations: ReturnType<typeof useInvitations>
  receipts: ReturnType<typeof useReadReceipts>
  actions: ThreadActions
}

export const THREAD_CONTEXT: InjectionKey<ThreadContext> = Symbol('thread-context')

export function useThreadContext(): ThreadContext {
  const context = inject(THREAD_CONTEXT)
  if (!context) throw new Error('A message part was drawn outside a message view')
  return context
}
