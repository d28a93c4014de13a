/**
 * Keeps the search index in step with the local copy: every write and
 * removal of a store object is followed by the same change to the index.
 * An index failure is logged and never fails the write it follows; the
 * index then catches up on the next write of that message.
 */
import type { OfflineStore } from './offlineStore'
import { getSearchIndex, type MailboxSearchIndex } from './searchIndex'

function follow<Args extends unknown[]>(
  write: (...args: Args) => Promise<void>,
  update: (...args: Args) => Promise<void>,
): (...args: Args) => Promise<void> {
  return async (...args: Args) => {
    await write(...args)
    try {
      await update(...args)
    } catch (error) {
      console.warn('[mail/cache] search index update failed:', error)
    }
  }
}

export function withSearchIndex(store: OfflineStore, index: MailboxSearchIndex = getSearchIndex(store.mailboxId)): OfflineStore {
  return {
    ...store,
    putMessage: follow(store.putMessage, (summary) => index.afterPutMessages([summary])),
    putMessages: follow(store.putMessages, (summaries) => index.afterPutMessages(summaries)),
    putBody: follow(store.putBody, (id, body) => index.afterPutBody(id, body)),
    deleteMessage: follow(store.deleteMessage, (id) => index.afterDelete([id])),
    deleteMessages: follow(store.deleteMessages, (ids) => index.afterDelete(ids)),
    clear: follow(store.clear, () => index.afterClear()),
    destroy: async () => {
      index.forget()
      await store.destroy()
    },
  }
}
