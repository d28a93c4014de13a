/**
 * Actions on one message from its row: moves with an "Undo" that brings the
 * message back, and read or unread marks.
 */
import type { ActionDeps } from './actionDeps'
import {
  adjustUnread,
  currentKey,
  currentList,
  errorText,
  removeFromCurrentList,
  serviceName,
  showCurrentList,
} from './mailViewContext'
import { useRestoreTargets } from './useRestoreTargets'

export type QuickAction = 'delete' | 'archive' | 'spam' | 'not-spam' | 'unarchive' | 'restore' | 'read' | 'unread'

export function useQuickActions(deps: ActionDeps) {
  const { context } = deps
  const restoreTargets = useRestoreTargets(context)

  /** Moves the messages back from where the action sent them into the folder they came from. */
  async function undoMove(ids: string[], movedTo: string, source: string): Promise<void> {
    const { mailboxId } = context.mailbox()
    try {
      for (const id of ids) {
        context.recentlyActed.remove(id)
        await context.api.moveMessage(mailboxId, id, source, movedTo)
      }
    } catch (error) {
      context.toasts.error('Undo failed', errorText(error))
      return
    }
    context.memory.drop(currentKey(context))
    await deps.reload()
    context.triggerRefresh()
  }

  function offerUndo(title: string, ids: string[], movedTo: string, source: string): void {
    context.toasts.successWithAction(title, { label: 'Undo', onClick: () => undoMove(ids, movedTo, source) })
  }

  async function move(id: string, target: string, source: string): Promise<void> {
    await context.api.moveMessage(context.mailbox().mailboxId, id, target, source)
    context.recentlyActed.add([id])
    removeFromCurrentList(context, [id])
  }

  async function mark(id: string, read: boolean, slug: string, source: string): Promise<void> {
    const answer = await context.api.setReadStatus(context.mailbox().mailboxId, id, read, source)
    context.readMarks.set([id], read)
    const cached = currentList(context).find((message) => message._id === id)
    if (cached && cached.isRead !== read) {
      cached.isRead = read
      adjustUnread(context, slug, read ? -1 : 1)
    }
    const renamed = answer?.newFilename
    if (cached && typeof renamed === 'string' && renamed && renamed !== id) {
      context.readMarks.set([renamed], read)
      cached._id = renamed
      context.layout.replaceIdentifier(id, renamed)
    }
    showCurrentList(context)
  }

  async function quickAction(action: QuickAction, id: string): Promise<void> {
    const { mailboxId } = context.mailbox()
    if (!mailboxId || !id) return
    const slug = context.layout.activeFolder.value
    const source = serviceName(context, slug)
    try {
      switch (action) {
        case 'delete': {
          await context.api.deleteMessage(mailboxId, id, source)
          context.recentlyActed.add([id])
          removeFromCurrentList(context, [id])
          // Deleting from Trash or Spam is for good: nothing to bring back.
          if (slug === 'trash' || slug === 'spam' || slug === 'junk') context.toasts.success('Deleted')
          else offerUndo('Deleted', [id], 'Trash', source)
          break
        }
        case 'archive':
          await move(id, 'Archive', source)
          offerUndo('Archived', [id], 'Archive', source)
          break
        case 'spam':
          await move(id, 'Junk', source)
          offerUndo('Marked as spam', [id], 'Junk', source)
          context.triggerRefresh()
          break
        case 'not-spam':
        case 'unarchive':
          await move(id, 'INBOX', source)
          offerUndo('Moved to Inbox', [id], 'INBOX', source)
          context.triggerRefresh()
          break
        case 'restore': {
          const target = restoreTargets.targetOf(id)
          await move(id, target, source)
          offerUndo(target === 'Sent' ? 'Restored to Sent' : 'Restored to Inbox', [id], target, source)
          context.triggerRefresh()
          break
        }
        case 'read':
        case 'unread':
          await mark(id, action === 'read', slug, source)
          break
      }
    } catch (error) {
      console.error(`Quick action ${action} failed:`, error)
    }
  }

  return { quickAction }
}
