/**
 * Opening a message: the conversation opens at once, its body comes from
 * the local copy and then the service, and its unread messages are marked
 * read one after another with the folder's count lowered before the service
 * answers.
 */
import { reactive } from 'vue'
import type { MessageSummary } from '@/api/types'
import { openDraftCompose, type ComposeRequest } from './composeEntry'
import { conversationKey } from './conversations'
import {
  adjustUnread,
  currentKey,
  rememberedCopies,
  serviceName,
  showCurrentList,
  type MailViewContext,
} from './mailViewContext'

/**
 * Identifiers to mark read when `id` opens: the unread messages of the
 * conversation row the user sees (grouped by the list's conversation key,
 * not the service's thread identifier, which may split or join rows
 * differently), else the message itself when unread.
 */
export function idsToMarkRead(
  id: string,
  cached: readonly MessageSummary[],
  threadingEnabled: boolean,
): string[] {
  const message = cached.find((entry) => entry._id === id)
  if (!message) return []
  if (threadingEnabled) {
    const key = conversationKey(message)
    return cached.filter((entry) => !entry.isRead && conversationKey(entry) === key).map((entry) => entry._id)
  }
  return message.isRead ? [] : [id]
}

export function useOpenMessage(context: MailViewContext, composeRequest: () => ComposeRequest) {
  const loadingBodyIds = reactive(new Set<string>())

  async function loadBody(mailboxId: string, id: string, folderName: string): Promise<void> {
    try {
      const result = await context.sync(mailboxId).loadBody(id, folderName)
      const summary = context.layout.findMessage(id) ?? context.layout.viewingThreadMessages.value.find((m) => m._id === id)
      // Either body brings the Cc list, headers and read-receipt address the list's summary lacks.
      if (result.fromCache) {
        const local = result.fromCache
        context.layout.updateMessageBody(id, local.html, local.text, undefined, local)
      } else if (summary && summary.bodyHtml === undefined && summary.bodyText === undefined) {
        loadingBodyIds.add(id)
      }
      const fresh = await result.hydrate
      if (fresh) context.layout.updateMessageBody(id, fresh.html, fresh.text, fresh.attachments, fresh)
    } catch (error) {
      console.error('Failed to load message body:', error)
    } finally {
      loadingBodyIds.delete(id)
    }
  }

  /** The folder to ask for the body: the message's own when it lives elsewhere (a sent reply, a search result). */
  function bodyFolder(id: string, slug: string): string {
    const known =
      context.layout.findMessage(id) ??
      context.layout.searchResults.value.find((message) => message._id === id)
    const own = known?.folder
    return own && own !== slug ? serviceName(context, own) : serviceName(context, slug)
  }

  async function markRead(mailboxId: string, slug: string, ids: string[]): Promise<void> {
    const folderName = serviceName(context, slug)
    context.readMarks.set(ids, true)
    adjustUnread(context, slug, -ids.length)
    let failures = 0
    for (const id of ids) {
      try {
        const answer = await context.api.setReadStatus(mailboxId, id, true, folderName)
        const cached = context.memory.get(currentKey(context))?.find((message) => message._id === id)
        if (cached) cached.isRead = true
        const renamed = answer?.newFilename
        if (typeof renamed === 'string' && renamed && renamed !== id) {
          context.readMarks.set([renamed], true)
          if (cached) cached._id = renamed
          context.layout.replaceIdentifier(id, renamed)
        }
      } catch (error) {
        failures += 1
        console.error('Mark read failed:', error)
        context.readMarks.forget(id)
        // The count goes back up for it, so the message shows unread again too.
        for (const copy of rememberedCopies(context, id)) copy.isRead = false
        for (const open of context.layout.viewingThreadMessages.value) if (open._id === id) open.isRead = false
      }
    }
    if (context.layout.activeFolder.value === slug) showCurrentList(context)
    if (failures > 0) adjustUnread(context, slug, failures)
  }

  async function openMessage(id: string): Promise<void> {
    const mailboxId = context.mailbox().mailboxId
    if (!mailboxId || !id) return
    const slug = context.layout.activeFolder.value
    const cached = context.memory.get(currentKey(context)) ?? []
    const toMark = idsToMarkRead(id, cached, context.layout.threadingEnabled.value)

    if (slug === 'drafts') {
      const draft = context.layout.findMessage(id)
      // Without the compose windows a draft still opens for reading.
      if (draft && openDraftCompose(composeRequest(), draft)) return
    }

    context.layout.openEmail(id)
    void loadBody(mailboxId, id, bodyFolder(id, slug))
    if (toMark.length > 0) await markRead(mailboxId, slug, toMark)
  }

  return { loadingBodyIds, openMessage }
}
