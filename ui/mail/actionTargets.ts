/**
 * Which messages an action really touches, and where each of them lives.
 *
 * The list hands over one identifier per row (its newest message), but a row
 * stands for its whole conversation: archiving a row must take every member
 * of it that the list shows, or the row stays put with its older messages.
 * The user's own replies that only join Inbox rows from Sent are not part of
 * the list and are left alone. Search results and label views gather
 * messages from many folders, so each message is asked for from its own
 * folder, never from the folder the user happened to have open.
 */
import { toRaw } from 'vue'
import type { MessageSummary } from '@/api/types'
import { folderKey } from './folderNames'
import { currentKey, serviceName, type MailViewContext } from './mailViewContext'

export interface ActionTarget {
  id: string
  /** Slug of the folder the message lives in. */
  slug: string
  /** Service name of that folder: the source of a move or deletion. */
  source: string
  message?: MessageSummary
}

/** Deleting from these folders is for good. */
const PERMANENT_FOLDERS = new Set(['trash', 'spam', 'junk'])

export function isPermanentFolder(slug: string): boolean {
  return PERMANENT_FOLDERS.has(slug.toLowerCase())
}

function targetOf(context: MailViewContext, id: string, message: MessageSummary | undefined): ActionTarget {
  const slug = (message?.folder || context.layout.activeFolder.value).toLowerCase()
  return { id, slug, source: serviceName(context, slug), message }
}

/** The shown message with this identifier (search results when searching, else the folder's list). */
export function shownMessage(context: MailViewContext, id: string): MessageSummary | undefined {
  return context.layout.filteredMessages.value.find((message) => message._id === id)
}

/**
 * Every shown member of the rows behind the given identifiers, newest row
 * first as given, each once. An identifier that names no row stands for
 * itself.
 */
export function expandRows(context: MailViewContext, ids: readonly string[]): ActionTarget[] {
  const shown = new Map(context.layout.filteredMessages.value.map((message) => [message._id, message]))
  const rows = context.layout.threadedMessages.value
  const targets: ActionTarget[] = []
  const taken = new Set<string>()
  function add(id: string, message: MessageSummary | undefined): void {
    if (taken.has(id)) return
    taken.add(id)
    targets.push(targetOf(context, id, message))
  }
  for (const id of ids) {
    const row =
      rows.find((entry) => entry.latest._id === id) ?? rows.find((entry) => entry.messages.some((message) => message._id === id))
    const members = row ? row.messages.filter((message) => shown.has(message._id)) : []
    if (members.length === 0) add(id, shown.get(id) ?? context.layout.findMessage(id))
    for (const member of members) add(member._id, member)
  }
  return targets
}

/**
 * The open conversation's messages an action may touch: those the list
 * shows. The user's own replies that joined an Inbox conversation from Sent
 * are shown with it but stay where they are: archiving or deleting the
 * conversation must not take them out of Sent.
 */
export function conversationTargets(context: MailViewContext): ActionTarget[] {
  const layout = context.layout
  const allowed = new Set(layout.filteredMessages.value.map((message) => message._id))
  const seen = new Set<string>()
  const targets: ActionTarget[] = []
  for (const message of layout.viewingThreadMessages.value) {
    if (!allowed.has(message._id) || seen.has(message._id)) continue
    seen.add(message._id)
    targets.push(targetOf(context, message._id, message))
  }
  return targets
}

/**
 * Every copy of a message the mail view holds: the remembered folder lists,
 * the shown list, the search results, the open conversation and the Sent
 * companions. A change to a message must reach all of them.
 */
export function everyCopy(context: MailViewContext, id: string): MessageSummary[] {
  const layout = context.layout
  const found = new Set<MessageSummary>()
  const lists: Array<readonly MessageSummary[]> = [...[...context.memory.entries()].map(([, list]) => list)]
  lists.push(layout.messages.value, layout.searchResults.value, layout.viewingThreadMessages.value, layout.companionMessages.value)
  for (const list of lists) for (const message of list) if (message._id === id) found.add(toRaw(message))
  return [...found]
}

/** Shows the lists again after summaries in them were changed in place. */
export function showChangedCopies(context: MailViewContext): void {
  const layout = context.layout
  layout.setMessages(context.memory.get(currentKey(context)) ?? layout.messages.value)
  if (layout.searchResults.value.length > 0) layout.searchResults.value = [...layout.searchResults.value]
  if (layout.viewingThreadMessages.value.length > 0) layout.viewingThreadMessages.value = [...layout.viewingThreadMessages.value]
  if (layout.companionMessages.value.length > 0) layout.setCompanionMessages(layout.companionMessages.value)
}

/**
 * Takes messages that left their folder out of every list that holds them:
 * the remembered lists of their folders, the shown list and the search
 * results, so an archived search result leaves the results at once.
 */
export function removeEverywhere(context: MailViewContext, targets: readonly ActionTarget[]): void {
  if (targets.length === 0) return
  const gone = new Set(targets.map((target) => target.id))
  const layout = context.layout
  const mailboxId = context.mailbox().mailboxId
  for (const slug of new Set(targets.map((target) => target.slug))) {
    const key = folderKey(mailboxId, slug)
    const list = context.memory.get(key)
    if (list && list.some((message) => gone.has(message._id))) {
      context.memory.set(key, list.filter((message) => !gone.has(message._id)))
    }
  }
  const current = context.memory.get(currentKey(context)) ?? layout.messages.value
  const remaining = current.filter((message) => !gone.has(message._id))
  context.memory.set(currentKey(context), remaining)
  layout.setMessages(remaining)
  if (layout.searchResults.value.some((message) => gone.has(message._id))) {
    layout.searchResults.value = layout.searchResults.value.filter((message) => !gone.has(message._id))
  }
}
