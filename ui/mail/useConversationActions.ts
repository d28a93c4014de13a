/**
 * Actions on the open conversation from the message view: every message of
 * it, one request after another, then the conversation closes.
 */
import type { MessageSummary } from '@/api/types'
import type { ActionDeps } from './actionDeps'
import { runSequentially } from './actionOutcome'
import { errorText, removeFromCurrentList, serviceName } from './mailViewContext'
import { restoreFolderOf } from './restoreTarget'

export type ConversationAction = 'delete' | 'restore' | 'archive' | 'spam'

const PERMANENT_FOLDERS = new Set(['trash', 'spam', 'junk'])

export function useConversationActions(deps: ActionDeps, texts: { t: (key: string) => string }) {
  const { context } = deps

  /**
   * Runs the request for every message; returns the identifiers that went
   * through. When none did, the conversation stays open and the failure is
   * reported, rather than announcing a change that did not happen.
   */
  async function onEveryMessage(
    messages: readonly MessageSummary[],
    failureLog: string,
    verb: string,
    request: (message: MessageSummary) => Promise<unknown>,
  ): Promise<string[] | null> {
    const byId = new Map(messages.map((message) => [message._id, message]))
    const ids = [...byId.keys()]
    const tally = await runSequentially(
      ids,
      (id) => request(byId.get(id) as MessageSummary),
      (id, error) => console.error(failureLog, id, error),
    )
    if (ids.length > 0 && tally.succeeded === 0) {
      context.toasts.error(`Couldn't ${verb}`, errorText(tally.firstError))
      return null
    }
    const moved = ids.filter((id) => !tally.failed.has(id))
    context.recentlyActed.add(moved)
    removeFromCurrentList(context, ids)
    context.layout.closeEmailView()
    return moved
  }

  async function conversationAction(action: ConversationAction): Promise<void> {
    const { mailboxId, email } = context.mailbox()
    const messages = [...context.layout.viewingThreadMessages.value]
    if (!mailboxId || messages.length === 0) return
    const slug = context.layout.activeFolder.value
    const source = serviceName(context, slug)

    switch (action) {
      case 'delete': {
        const permanent = PERMANENT_FOLDERS.has(slug)
        if (permanent) {
          const confirmed = await context.confirm({
            type: 'danger',
            title: texts.t('confirm.permanentDeleteTitle'),
            message: texts.t('confirm.permanentDeleteBody'),
            confirmText: texts.t('confirm.permanentDeleteConfirm'),
            cancelText: texts.t('confirm.cancel'),
          })
          if (!confirmed) return
        }
        const done = await onEveryMessage(messages, 'Delete failed for', 'delete', (message) =>
          context.api.deleteMessage(mailboxId, message._id, source),
        )
        if (!done) return
        context.toasts.success(permanent ? 'Permanently deleted' : 'Moved to Trash')
        context.triggerRefresh()
        return
      }
      case 'restore': {
        const targets = new Map(messages.map((message) => [message._id, restoreFolderOf(message, email)]))
        const done = await onEveryMessage(messages, 'Restore failed for', 'restore', (message) =>
          context.api.moveMessage(mailboxId, message._id, targets.get(message._id) ?? 'INBOX', source),
        )
        if (!done) return
        const places = new Set(done.map((id) => targets.get(id)))
        const title =
          places.size > 1 ? 'Restored' : places.has('Sent') ? 'Restored to Sent' : 'Restored to Inbox'
        context.toasts.success(title)
        context.triggerRefresh()
        return
      }
      case 'archive': {
        const done = await onEveryMessage(messages, 'Archive failed for', 'archive', (message) =>
          context.api.moveMessage(mailboxId, message._id, 'Archive', source),
        )
        if (done) context.toasts.success('Archived')
        return
      }
      case 'spam': {
        const done = await onEveryMessage(messages, 'Spam failed for', 'mark as spam', (message) =>
          context.api.moveMessage(mailboxId, message._id, 'Junk', source),
        )
        if (done) context.toasts.success('Marked as spam')
        return
      }
    }
  }

  return { conversationAction }
}
