/**
 * Composing as the application root runs it: the one window stack, the undo
 * queue, the root's handlers, and the hooks through which the mail view opens
 * windows and feeds the recipient book.
 */
import { onBeforeUnmount } from 'vue'
import { mailApi } from '@/api/mailApiService'
import { registerComposeOpener } from '@/mail/composeEntry'
import { triggerMailboxRefresh } from '@/mail/mailboxRefreshSignal'
import { useToasts } from '@/shell/useToasts'
import { createComposeRoot } from './composeRoot'
import { connectRecipientBook } from './recipientBook'
import { useComposeStack } from './useComposeStack'
import { useUndoSendQueue } from './useUndoSendQueue'

export function useComposing() {
  const stack = useComposeStack()
  const undo = useUndoSendQueue()
  const root = createComposeRoot({ api: mailApi, stack, undo, toasts: useToasts(), refresh: triggerMailboxRefresh })
  const disconnect = [registerComposeOpener(root.opener), connectRecipientBook()]
  onBeforeUnmount(() => disconnect.forEach((stop) => stop()))
  return { stack, undo, root }
}
