/**
 * The new-mail poll of the mail view. It reads the mailbox's notification
 * setting and, when notifications are wanted and allowed, hands the newest
 * Inbox messages to the notifier, which decides what is new. The notifier
 * registers itself here; while none is registered the poll only reads the
 * setting.
 */
import { mapMessageSummary } from '@/api/summaryMapping'
import type { MessageSummary } from '@/api/types'
import type { MailViewContext } from './mailViewContext'

export const NOTIFICATION_POLL_MS = 60_000
const POLLED_MESSAGES = 20

export type NotificationMode = 'off' | 'new' | 'important'

export interface NewMailNotifier {
  /** "default", "granted", "denied" or "unsupported". */
  permission(): string
  notifyNewMessages(
    mode: Exclude<NotificationMode, 'off'>,
    messages: MessageSummary[],
    options: { onOpen: (messageId: string) => void },
  ): unknown
  reset(): void
}

let notifier: NewMailNotifier | null = null

export function registerNewMailNotifier(target: NewMailNotifier): () => void {
  notifier = target
  return () => {
    if (notifier === target) notifier = null
  }
}

export function resetNewMailNotifier(): void {
  try {
    notifier?.reset()
  } catch (error) {
    console.warn('Failed to reset the new-mail notifier:', error)
  }
}

function notificationMode(value: unknown): NotificationMode {
  return value === 'new' || value === 'important' ? value : 'off'
}

export async function runNotificationPoll(
  context: MailViewContext,
  onOpen: (messageId: string) => void,
): Promise<void> {
  const mode = notificationMode(context.settings().desktopNotifications)
  const target = notifier
  if (mode === 'off' || !target) return
  try {
    if (target.permission() !== 'granted') return
    const mailboxId = context.mailbox().mailboxId
    const answer = await context.api.getMessages(mailboxId, { folder: 'INBOX', page: 1, perPage: POLLED_MESSAGES })
    const list = (Array.isArray(answer?.messages) ? answer.messages : []).map((wire) =>
      mapMessageSummary(wire, { mailboxId, folder: 'inbox', variant: 'view' }),
    )
    await target.notifyNewMessages(mode, list, { onOpen })
  } catch (error) {
    console.error('Desktop notification poll failed:', error)
  }
}
