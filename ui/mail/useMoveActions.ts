/** Moving dragged conversations onto a folder, and emptying Trash or Spam. */
import type { ActionDeps } from './actionDeps'
import { reportOutcome, runSequentially } from './actionOutcome'
import { actionText, actionWording, conversationCount, emailCount, folderTitle } from './actionTexts'
import { capitalised, SYSTEM_FOLDER_NAMES } from './folderNames'
import { expandRows, removeEverywhere, type ActionTarget } from './actionTargets'
import { currentKey, errorText, removeFromCurrentList } from './mailViewContext'

export const EMPTY_FOLDER_LIMIT = 1000

export function useMoveActions(deps: ActionDeps, texts: { t: (key: string) => string }) {
  const { context } = deps

  /** The folder to move to and how the notice names it; null for a slug that is no folder. */
  function dropTarget(slug: string): { name: string; label: string } | null {
    const system = SYSTEM_FOLDER_NAMES[slug]
    if (system) return { name: system, label: folderTitle(slug, capitalised(slug)) }
    const custom = context.layout.customFolders.value.find((folder) => folder.slug === slug)
    return custom ? { name: custom.path, label: custom.name } : null
  }

  async function dropMove(slug: string, ids: readonly string[]): Promise<void> {
    const { mailboxId } = context.mailbox()
    if (!mailboxId || ids.length === 0 || slug === context.layout.activeFolder.value) return
    const target = dropTarget(slug)
    if (!target) return
    const targets = expandRows(context, ids)
    const byId = new Map(targets.map((entry) => [entry.id, entry]))
    const tally = await runSequentially(
      [...byId.keys()],
      (id) => context.api.moveMessage(mailboxId, id, target.name, (byId.get(id) as ActionTarget).source),
      (id, error) => console.error('Drop-move failed for', id, error),
    )
    const moved = targets.filter((entry) => !tally.failed.has(entry.id))
    if (moved.length > 0) {
      context.recentlyActed.add(moved.map((entry) => entry.id))
      removeEverywhere(context, moved)
    }
    if (tally.succeeded === tally.total) {
      context.toasts.success(actionText('movedTo', { folder: target.label }), conversationCount(ids.length))
    } else if (tally.succeeded > 0) {
      reportOutcome(context.toasts, { ...actionWording('not-spam'), done: actionText('moved') }, tally)
    } else {
      context.toasts.error(actionWording('not-spam').failed, actionText('pleaseTryAgain'))
    }
    context.triggerRefresh()
  }

  async function emptyFolder(slug: string): Promise<void> {
    const { mailboxId } = context.mailbox()
    if (!mailboxId) return
    const spam = slug === 'spam' || slug === 'junk'
    const prefix = spam ? 'confirm.emptySpam' : 'confirm.emptyTrash'
    const confirmed = await context.confirm({
      type: 'danger',
      title: texts.t(`${prefix}Title`),
      message: texts.t(`${prefix}Body`),
      confirmText: texts.t(`${prefix}Confirm`),
      cancelText: texts.t('confirm.cancel'),
    })
    if (!confirmed) return
    const folderName = slug === 'trash' ? 'Trash' : spam ? 'Junk' : slug
    const name = folderTitle(spam ? 'spam' : slug, capitalised(slug))
    try {
      const answer = await context.api.getMessages(mailboxId, { folder: folderName, page: 1, perPage: EMPTY_FOLDER_LIMIT })
      const total = Number(answer?.pagination?.total)
      const ids = (Array.isArray(answer?.messages) ? answer.messages : [])
        .map((message) => {
          const record = message as { _id?: unknown; id?: unknown; filename?: unknown }
          const id = [record._id, record.id, record.filename].find((value) => typeof value === 'string' && value)
          return typeof id === 'string' ? id : ''
        })
        .filter((id) => id !== '')
        .slice(0, EMPTY_FOLDER_LIMIT)
      if (ids.length === 0) {
        context.toasts.success(actionText('emptied', { folder: name }), emailCount(0))
        return
      }
      removeFromCurrentList(context, ids)
      context.layout.clearSelection()
      context.recentlyActed.add(ids)
      deps.bulkProgress.value = { action: 'empty', current: 0, total: ids.length }
      const tally = await runSequentially(
        ids,
        (id) => context.api.deleteMessage(mailboxId, id, folderName),
        (id, error) => {
          console.error('Empty folder: delete failed for', id, error)
          context.recentlyActed.remove(id)
        },
        (done) => {
          deps.bulkProgress.value = { action: 'empty', current: done, total: ids.length }
        },
      )
      deps.bulkProgress.value = null
      context.memory.drop(currentKey(context))
      await deps.reload()
      // One run deletes at most a page; say so rather than calling the folder empty.
      if (Number.isFinite(total) && total > ids.length && tally.succeeded === tally.total) {
        context.toasts.success(
          actionText('deletedSomeOf', { succeeded: tally.succeeded, total }),
          actionText('emptyAgain', { folder: name }),
        )
        return
      }
      reportOutcome(
        context.toasts,
        {
          ...actionWording('delete'),
          done: actionText('emptied', { folder: name }),
          failed: actionText('emptyFailed', { folder: name }),
          successText: actionText('permanentlyDeletedCount', { emails: emailCount(ids.length) }),
        },
        tally,
      )
    } catch (error) {
      deps.bulkProgress.value = null
      console.error('Empty folder failed:', error)
      context.toasts.error(actionText('emptyFailed', { folder: name }), errorText(error))
    }
  }

  return { dropMove, emptyFolder }
}
