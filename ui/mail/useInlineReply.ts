/**
 * The mail view's side of the inline reply: which message is answered and in
 * which mode, the recipients it starts with, the reply-all guard, and the
 * requests that send the answer or keep it as a draft.
 */
import { computed, ref, watch, type Ref } from 'vue'
import type { MailApiService } from '@/api/mailApiService'
import type { Recipient } from '@/api/types'
import { formatRecipients } from '@/compose/recipientFormat'
import { initialRecipients } from '@/compose/replyRecipients'
import type { ReplyDraftRequest, ReplyMode, ReplyRequest } from '@/compose/replyTypes'
import { htmlToText } from '@/compose/textAlternative'
import type { ReaderMessage } from '@/reader/readerTypes'
import { errorText } from './mailViewContext'

/** Above this many recipients a reply all asks first, when the mailbox wants that. */
export const REPLY_ALL_GUARD_LIMIT = 5

export interface InlineReplyOptions {
  api: Pick<MailApiService, 'sendEmail' | 'saveDraft'>
  mailboxId: () => string
  ownAddress: () => string
  replyAllGuard: () => boolean
  /** The identifier of the message being answered, or null. */
  replyingTo: Ref<string | null>
  /** The messages of the open conversation. */
  conversation: () => readonly ReaderMessage[]
  /** Marks a message as the one being answered. */
  mark: (message: ReaderMessage) => void
  /** Clears the mark, which removes the editor. */
  clearMark: () => void
  toasts: { success(title: string, message?: string): unknown; error(title: string, message?: string): unknown }
  triggerRefresh: () => void
}

export function useInlineReply(options: InlineReplyOptions) {
  const mode = ref<ReplyMode>('reply')
  /** Raised after every failed or cancelled send so the editor leaves its sending state; only grows. */
  const sendResetCounter = ref(0)
  const heldRequest = ref<ReplyRequest | null>(null)

  /** The answered message while it is shown in the open conversation. */
  const message = computed<ReaderMessage | null>(() => {
    const id = options.replyingTo.value
    if (!id) return null
    return options.conversation().find((entry) => entry._id === id) ?? null
  })

  const recipients = computed<Recipient[]>(() =>
    message.value ? initialRecipients(message.value, mode.value, options.ownAddress()) : [],
  )

  const guardOpen = computed(() => heldRequest.value !== null)
  const guardCount = computed(() => heldRequest.value?.to.length ?? 0)

  // A request held by the guard belongs to the editor it came from.
  watch(options.replyingTo, () => {
    heldRequest.value = null
  })

  function open(target: ReaderMessage, next: ReplyMode): void {
    mode.value = next
    options.mark(target)
  }

  function switchMode(next: ReplyMode): void {
    mode.value = next
  }

  function cancel(): void {
    heldRequest.value = null
    options.clearMark()
  }

  function reset(): void {
    sendResetCounter.value += 1
  }

  async function deliver(request: ReplyRequest): Promise<void> {
    const mailboxId = options.mailboxId()
    try {
      await options.api.sendEmail(mailboxId, {
        to: formatRecipients(request.to),
        subject: request.subject,
        html: request.body,
        text: htmlToText(request.body),
        ...(request.inReplyTo ? { inReplyTo: request.inReplyTo } : {}),
        ...(request.references ? { references: request.references } : {}),
        ...(request.attachments?.length ? { attachments: request.attachments } : {}),
      })
      options.toasts.success('Reply sent')
      options.clearMark()
      options.triggerRefresh()
    } catch (error) {
      console.error('Reply failed:', error)
      reset()
      options.toasts.error('Reply failed', errorText(error))
    }
  }

  async function send(request: ReplyRequest): Promise<void> {
    if (request.mode === 'replyall' && options.replyAllGuard() && request.to.length > REPLY_ALL_GUARD_LIMIT) {
      heldRequest.value = request
      return
    }
    await deliver(request)
  }

  async function guardReplyAll(): Promise<void> {
    const request = heldRequest.value
    heldRequest.value = null
    if (request) await deliver(request)
  }

  async function guardReplyOnly(): Promise<void> {
    const request = heldRequest.value
    heldRequest.value = null
    if (request) await deliver({ ...request, mode: 'reply', to: request.to.slice(0, 1) })
  }

  function guardCancel(): void {
    heldRequest.value = null
    reset()
  }

  async function saveDraft(request: ReplyDraftRequest): Promise<void> {
    const mailboxId = options.mailboxId()
    const to = formatRecipients(request.to)
    const subject = request.subject.trim()
    try {
      await options.api.saveDraft(mailboxId, {
        ...(to ? { to } : {}),
        subject: subject || '(Draft)',
        html: request.body,
        text: htmlToText(request.body),
        ...(request.inReplyTo ? { inReplyTo: request.inReplyTo } : {}),
        ...(request.references ? { references: request.references } : {}),
      })
      options.toasts.success('Draft saved', subject || 'Untitled')
      options.triggerRefresh()
    } catch (error) {
      console.error('Save reply draft failed:', error)
      options.toasts.error('Save draft failed', errorText(error))
    }
  }

  return {
    mode,
    sendResetCounter,
    message,
    recipients,
    guardOpen,
    guardCount,
    open,
    switchMode,
    cancel,
    send,
    saveDraft,
    guardReplyAll,
    guardReplyOnly,
    guardCancel,
  }
}

export type InlineReply = ReturnType<typeof useInlineReply>
