/**
 * Actions on the open conversation from the message view: every message of
 * it that the list shows (not the user's own replies joined from Sent), one
 * request after another, each from its own folder; then the conversation
 * closes.
 */
import type { ActionDeps } from './actionDeps'
import { reportOutcome, runSequentially } from './actionOutcome'
import { actionText, actionWording, restoredTitle } from './actionTexts'
import { conversationTargets, isPermanentFolder, removeEverywhere, type ActionTarget } from './actionTargets'
import { confirmPermanentDelete, deletesUnannounced, type Texts } from './permanentDelete'
import { restoreFolderOf } from './restoreTarget'

export type ConversationAction = 'delete' | 'restore' | 'archive' | 'spam'

export function useConversationActions(deps: ActionDeps, texts: Texts) {
  const { context } = deps

  /**
   * Runs the request for every message and reports the outcome: the success
   * title when all went through, the count when some did not, the first error
   * when none did. Only what went through leaves the list; when nothing did,
   * the conversation stays open.
   */
  async function onEveryMessage(
    action: ConversationAction,
    targets: readonly ActionTarget[],
    failureLog: string,
    request: (target: ActionTarget) => Promise<unknown>,
    title: (done: readonly ActionTarget[]) => string,
  ): Promise<boolean> {
    const byId = new Map(targets.map((target) => [target.id, target]))
    const tally = await runSequentially(
      [...byId.keys()],
      (id) => request(byId.get(id) as ActionTarget),
      (id, error) => console.error(failureLog, id, error),
    )
    const done = targets.filter((target) => !tally.failed.has(target.id))
    const wording = { ...actionWording(action), done: title(done) }
    if (tally.succeeded === 0) {
      reportOutcome(context.toasts, wording, tally)
      return false
    }
    context.recentlyActed.add(done.map((target) => target.id))
    removeEverywhere(context, done)
    context.layout.closeEmailView()
    if (tally.succeeded === tally.total) context.toasts.success(wording.done)
    else reportOutcome(context.toasts, wording, tally)
    return true
  }

  async function conversationAction(action: ConversationAction): Promise<void> {
    const { mailboxId, email } = context.mailbox()
    const targets = conversationTargets(context)
    if (!mailboxId || targets.length === 0) return

    switch (action) {
      case 'delete': {
        const permanent = targets.every((target) => isPermanentFolder(target.slug))
        const asks = isPermanentFolder(context.layout.activeFolder.value) || deletesUnannounced(context, targets)
        if (asks && !(await confirmPermanentDelete(context, texts))) return
        const done = await onEveryMessage(
          action,
          targets,
          'Delete failed for',
          (target) => context.api.deleteMessage(mailboxId, target.id, target.source),
          () => actionText(permanent ? 'permanentlyDeleted' : 'movedToTrash'),
        )
        if (done) context.triggerRefresh()
        return
      }
      case 'restore': {
        const places = new Map(targets.map((target) => [target.id, restoreFolderOf(target.message, email)]))
        const done = await onEveryMessage(
          action,
          targets,
          'Restore failed for',
          (target) => context.api.moveMessage(mailboxId, target.id, places.get(target.id) ?? 'INBOX', target.source),
          (moved) => restoredTitle(new Set(moved.map((target) => places.get(target.id)))),
        )
        if (done) context.triggerRefresh()
        return
      }
      case 'archive':
        await onEveryMessage(
          action,
          targets,
          'Archive failed for',
          (target) => context.api.moveMessage(mailboxId, target.id, 'Archive', target.source),
          () => actionWording('archive').done,
        )
        return
      case 'spam':
        await onEveryMessage(
          action,
          targets,
          'Spam failed for',
          (target) => context.api.moveMessage(mailboxId, target.id, 'Junk', target.source),
          () => actionWording('spam').done,
        )
        return
    }
  }

  return { conversationAction }
}
