/**
 * Actions on the selection: moves and deletions taken off the list at once
 * and sent one after another with progress, and read or unread marks.
 */
import { reportOutcome, runSequentially } from './actionOutcome'
import { actionWording, emailCount, type ActionKind } from './actionTexts'
import type { ActionDeps, BulkAction, MoveAction } from './actionDeps'
import { expandRows, removeEverywhere, type ActionTarget } from './actionTargets'
import { mayDelete, type Texts } from './permanentDelete'
import { markTargets } from './readMarking'
import { useRestoreTargets } from './useRestoreTargets'

interface MoveRule {
  kind: ActionKind
  /** The folder a message goes to; null deletes it. */
  target: ((id: string) => string) | null
  triggersRefresh: boolean
}

export function useBulkActions(deps: ActionDeps, texts: Texts) {
  const { context } = deps
  const restoreTargets = useRestoreTargets(context)

  function moveRule(action: MoveAction, restoreTo: Map<string, string>): MoveRule {
    switch (action) {
      case 'delete':
        return { kind: 'delete', target: null, triggersRefresh: false }
      case 'archive':
        return {
          kind: 'archive',
          target: () => 'Archive',
          triggersRefresh: false,
        }
      case 'spam':
        return {
          kind: 'spam',
          target: () => 'Junk',
          triggersRefresh: true,
        }
      case 'not-spam':
        return {
          kind: 'not-spam',
          target: () => 'INBOX',
          triggersRefresh: true,
        }
      case 'restore':
        return {
          kind: 'restore',
          target: (id) => restoreTo.get(id) ?? 'INBOX',
          triggersRefresh: true,
        }
    }
  }

  async function moveSelection(action: MoveAction, targets: ActionTarget[]): Promise<void> {
    const { mailboxId } = context.mailbox()
    if (action === 'delete' && !(await mayDelete(context, texts, targets))) return
    const ids = targets.map((target) => target.id)
    const byId = new Map(targets.map((target) => [target.id, target]))
    // Restore targets come from the summaries, so they are read before the messages leave the list.
    const restoreTo = new Map<string, string>()
    if (action === 'restore') for (const id of ids) restoreTo.set(id, restoreTargets.targetOf(id))
    const rule = moveRule(action, restoreTo)

    removeEverywhere(context, targets)
    context.layout.clearSelection()
    context.recentlyActed.add(ids)
    deps.bulkProgress.value = { action, current: 0, total: ids.length }

    const target = rule.target
    const tally = await runSequentially(
      ids,
      (id) => {
        const source = (byId.get(id) as ActionTarget).source
        return target
          ? context.api.moveMessage(mailboxId, id, target(id), source)
          : context.api.deleteMessage(mailboxId, id, source)
      },
      (id, error) => {
        console.error(`Bulk ${action} failed for`, id, error)
        context.recentlyActed.remove(id)
      },
      (done) => {
        deps.bulkProgress.value = { action, current: done, total: ids.length }
      },
    )
    try {
      await deps.reload()
    } catch {
      // The list is reloaded again by the next refresh.
    }
    reportOutcome(context.toasts, actionWording(rule.kind, emailCount(ids.length)), tally)
    if (rule.triggersRefresh) context.triggerRefresh()
    deps.bulkProgress.value = null
  }

  async function markSelection(read: boolean, targets: ActionTarget[]): Promise<void> {
    const tally = await markTargets(context, targets, read)
    reportOutcome(context.toasts, actionWording(read ? 'read' : 'unread', emailCount(targets.length)), tally)
    context.layout.clearSelection()
  }

  async function bulkAction(action: BulkAction): Promise<void> {
    const ids = [...context.layout.selectedMessages.value]
    if (ids.length === 0 || !context.mailbox().mailboxId) return
    const targets = expandRows(context, ids)
    if (action === 'read' || action === 'unread') await markSelection(action === 'read', targets)
    else await moveSelection(action, targets)
  }

  return { bulkAction }
}
