/** The restore target of a message in Trash, from what the mail view knows of it. */
import { folderKey } from './folderNames'
import type { MailViewContext } from './mailViewContext'
import { restoreFolderOf } from './restoreTarget'

export function useRestoreTargets(context: MailViewContext) {
  function targetOf(id: string): 'INBOX' | 'Sent' {
    const trash = context.memory.get(folderKey(context.mailbox().mailboxId, 'trash')) ?? []
    const message =
      trash.find((entry) => entry._id === id) ??
      context.layout.viewingThreadMessages.value.find((entry) => entry._id === id) ??
      context.layout.filteredMessages.value.find((entry) => entry._id === id)
    return restoreFolderOf(message, context.mailbox().email)
  }
  return { targetOf }
}
