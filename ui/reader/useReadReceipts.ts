/**
 * Read receipts the senders of the open conversation asked for. A receipt is
 * sent only when the user presses the banner's button, never on its own.
 */
import { shallowReactive, type Ref } from 'vue'
import { mailApi } from '@/api/mailApiService'
import { useToasts } from '@/shell/useToasts'
import { receiptAddress } from './messageFormat'
import type { ReaderMessage } from './readerTypes'

export function useReadReceipts(mailboxId: Ref<string>) {
  const toasts = useToasts()
  const handled = shallowReactive(new Set<string>())
  const sending = shallowReactive(new Set<string>())

  function pending(message: ReaderMessage): boolean {
    return Boolean(receiptAddress(message)) && !handled.has(message._id)
  }

  function dismiss(message: ReaderMessage): void {
    handled.add(message._id)
  }

  async function send(message: ReaderMessage): Promise<void> {
    const address = receiptAddress(message)
    if (!address || sending.has(message._id)) return
    if (!mailboxId.value) {
      toasts.error('Read receipt', 'Missing mailbox context')
      return
    }
    sending.add(message._id)
    try {
      await mailApi.sendMdn(mailboxId.value, {
        originalMessageId: message.messageId || message._id,
        dispositionNotificationTo: address,
        originalSubject: message.subject,
      })
      handled.add(message._id)
      toasts.success('Read receipt sent')
    } catch (error) {
      toasts.error('Read receipt', error instanceof Error && error.message ? error.message : 'Failed to send')
    } finally {
      sending.delete(message._id)
    }
  }

  return { pending, dismiss, send, sending }
}
