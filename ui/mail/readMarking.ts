/**
 * Read and unread marks on a set of messages, one request after another:
 * every copy the mail view holds follows each success, and the unread count
 * of each message's own folder moves by what really changed.
 */
import { runSequentially, type ActionTally } from './actionOutcome'
import { everyCopy, showChangedCopies, type ActionTarget } from './actionTargets'
import { adjustUnread, type MailViewContext } from './mailViewContext'

export async function markTargets(
  context: MailViewContext,
  targets: readonly ActionTarget[],
  read: boolean,
  onEach?: (done: number) => void,
): Promise<ActionTally & { failed: Set<string> }> {
  const { mailboxId } = context.mailbox()
  const byId = new Map(targets.map((target) => [target.id, target]))
  const unreadChange = new Map<string, number>()
  const tally = await runSequentially(
    targets.map((target) => target.id),
    async (id) => {
      const target = byId.get(id) as ActionTarget
      const answer = await context.api.setReadStatus(mailboxId, id, read, target.source)
      context.readMarks.set([id], read)
      const copies = everyCopy(context, id)
      const wasRead = copies.length > 0 ? copies.every((copy) => copy.isRead) : read
      if (wasRead !== read) unreadChange.set(target.slug, (unreadChange.get(target.slug) ?? 0) + (read ? -1 : 1))
      for (const copy of copies) copy.isRead = read
      const renamed = answer?.newFilename
      if (typeof renamed === 'string' && renamed && renamed !== id) {
        context.readMarks.set([renamed], read)
        for (const copy of copies) copy._id = renamed
        context.layout.replaceIdentifier(id, renamed)
      }
    },
    (id, error) => console.error('Bulk read/unread failed for', id, error),
    onEach,
  )
  showChangedCopies(context)
  for (const [slug, change] of unreadChange) if (change !== 0) adjustUnread(context, slug, change)
  return tally
}
