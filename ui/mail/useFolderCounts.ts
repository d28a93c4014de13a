/**
 * The folder-count pass: the service's folders become the system folder list
 * (with Scheduled) and the list of the user's own folders, and the Inbox's
 * unread count becomes the account's.
 */
import { ref } from 'vue'
import { buildCustomFolders, buildSystemFolders, readListedFolders } from './folderCounts'
import type { MailViewContext } from './mailViewContext'

export function useFolderCounts(context: MailViewContext) {
  /** True once the first pass has finished, whether or not its request succeeded. */
  const folderCountsLoaded = ref(false)

  async function loadFolderCounts(): Promise<void> {
    const { mailboxId, email } = context.mailbox()
    if (!mailboxId) return
    try {
      let answer: Awaited<ReturnType<typeof context.api.getFolders>> | null = null
      const askedAt = context.layout.unreadRevision()
      try {
        answer = await context.api.getFolders(mailboxId)
      } catch {
        // Offline or refused: the counts and folders on screen stay as they are
        // rather than dropping to zero and losing the user's own folders.
        answer = null
      }
      if (answer) {
        const listed = readListedFolders(answer.folders)
        context.layout.updateFolders(buildSystemFolders(listed), askedAt)
        context.layout.setCustomFolders(buildCustomFolders(listed))
      }
      folderCountsLoaded.value = true
      if (answer) {
        const inbox = context.layout.folders.value.find((folder) => folder.slug === 'inbox')
        if (inbox) context.setInboxUnread(email, inbox.unread)
      }
    } catch (error) {
      console.error('Failed to load folder counts:', error)
    }
  }

  return { folderCountsLoaded, loadFolderCounts }
}
