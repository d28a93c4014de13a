/**
 * Actions on one row: moves with an "Undo" that brings the messages back,
 * and read or unread marks. A row acts on every message of it that the list
 * shows, each asked for from its own folder.
 */
import type { ActionDeps } from './actionDeps'
import { reportOutcome, runSequentially } from './actionOutcome'
import { actionText, actionWording, restoredTitle } from './actionTexts'
import { expandRows, isPermanentFolder, removeEverywhere, type ActionTarget } from './actionTargets'
import { mayDelete, type Texts } from './permanentDelete'
import { currentKey, errorText } from './mailViewContext'
import { markTargets } from './readMarking'
import { useRestoreTargets } from './useRestoreTargets'

export type QuickAction = 'delete' | 'archive' | 'spam' | 'not-spam' | 'unarchive' | 'restore' | 'read' | 'unread'

type MoveQuickAction = Exclude<QuickAction, 'read' | 'unread'>

export function useQuickActions(deps: ActionDeps, texts: Texts) {
  const { context } = deps
  const restoreTargets = useRestoreTargets(context)

  /** Moves the messages back from where the action sent them into the folders they came from. */
  async function undoMove(moved: ReadonlyArray<{ target: ActionTarget; movedTo: string }>): Promise<void> {
    const { mailboxId } = context.mailbox()
    try {
      for (const { target, movedTo } of moved) {
        context.recentlyActed.remove(target.id)
        await context.api.moveMessage(mailboxId, target.id, target.source, movedTo)
      }
    } catch (error) {
      context.toasts.error(actionText('undoFailed'), errorText(error))
      return
    }
    context.memory.drop(currentKey(context))
    for (const slug of new Set(moved.map(({ target }) => target.slug))) context.memory.drop(`${mailboxId}-${slug}`)
    await deps.reload()
    context.triggerRefresh()
  }

  function destinationOf(action: MoveQuickAction, target: ActionTarget): string | null {
    switch (action) {
      case 'delete':
        return null
      case 'archive':
        return 'Archive'
      case 'spam':
        return 'Junk'
      case 'not-spam':
      case 'unarchive':
        return 'INBOX'
      case 'restore':
        return restoreTargets.targetOf(target.id)
    }
  }

  function successTitle(action: MoveQuickAction, destinations: ReadonlySet<string>): string {
    return action === 'restore' ? restoredTitle(destinations) : actionWording(action).done
  }

  async function moveRow(action: MoveQuickAction, targets: ActionTarget[]): Promise<void> {
    const { mailboxId } = context.mailbox()
    if (action === 'delete' && !(await mayDelete(context, texts, targets))) return
    const destinations = new Map(targets.map((target) => [target.id, destinationOf(action, target)]))
    const byId = new Map(targets.map((target) => [target.id, target]))
    const tally = await runSequentially(
      targets.map((target) => target.id),
      (id) => {
        const target = byId.get(id) as ActionTarget
        const destination = destinations.get(id)
        return destination
          ? context.api.moveMessage(mailboxId, id, destination, target.source)
          : context.api.deleteMessage(mailboxId, id, target.source)
      },
      (_id, error) => console.error(`Quick action ${action} failed:`, error),
    )
    const done = targets.filter((target) => !tally.failed.has(target.id))
    context.recentlyActed.add(done.map((target) => target.id))
    removeEverywhere(context, done)
    if (tally.succeeded < tally.total) {
      reportOutcome(context.toasts, actionWording(action), tally)
    } else if (action === 'delete' && done.every((target) => isPermanentFolder(target.slug))) {
      // Deleting from Trash or Spam is for good: nothing to bring back.
      context.toasts.success(actionWording('delete').done)
    } else {
      const moved = done.map((target) => ({ target, movedTo: destinations.get(target.id) ?? 'Trash' }))
      const title = successTitle(action, new Set(moved.map(({ movedTo }) => movedTo)))
      context.toasts.successWithAction(title, { label: actionText('undo'), onClick: () => undoMove(moved) })
    }
    if (done.length > 0 && action !== 'delete' && action !== 'archive') context.triggerRefresh()
  }

  async function quickAction(action: QuickAction, id: string): Promise<void> {
    const { mailboxId } = context.mailbox()
    if (!mailboxId || !id) return
    const targets = expandRows(context, [id])
    if (action === 'read' || action === 'unread') {
      const read = action === 'read'
      const tally = await markTargets(context, targets, read)
      if (tally.succeeded < tally.total) reportOutcome(context.toasts, actionWording(action), tally)
      return
    }
    await moveRow(action, targets)
  }

  return { quickAction }
}
