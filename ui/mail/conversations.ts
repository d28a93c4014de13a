/**
 * Conversation grouping of the mail layout: which messages a folder or search
 * shows, and how they fold into one row per conversation.
 *
 * A conversation is keyed by its normalised subject together with the set of
 * addresses on both sides, so that a message and its answer (sender and
 * recipient swapped) meet in one row while the same subject exchanged with
 * other people stays apart.
 */
import type { Address, MessageSummary } from '@/api/types'

/** One row of the message list: the messages of one conversation. */
export interface ConversationRow {
  /** The conversation key; the message's own identifier with conversation view off. */
  threadId: string
  /** Members, newest first. */
  messages: MessageSummary[]
  latest: MessageSummary
  count: number
  hasUnread: boolean
  hasStarred: boolean
  hasAttachments: boolean
  hasDraft: boolean
  /** Distinct sender texts of the non-draft members, newest first. */
  participants: string[]
}

export interface ShownMessagesInput {
  messages: readonly MessageSummary[]
  searchResults: readonly MessageSummary[]
  searchQuery: string
  activeFolder: string
}

export interface ConversationInput {
  /** The shown messages, newest first (see `filteredMessages`). */
  shown: readonly MessageSummary[]
  /** Sent messages that may complete Inbox conversations. */
  companionMessages: readonly MessageSummary[]
  searchQuery: string
  activeFolder: string
  threadingEnabled: boolean
}

// A run of leading reply and forward markers in the languages our users write
// in: "Re:", "AW:", "WG:", "SV:", "Antw:", "Re[2]:" and so on, repeated.
const REPLY_PREFIXES = /^(?:\s*(?:re|fwd|fw|aw|wg|sv|vs|tr|rif|r|antw)\s*(?:\[\d+\])?\s*:\s*)+/i

/** The subject without its reply/forward markers, blanks collapsed, lower-cased. */
export function normalizedSubject(subject: string | null | undefined): string {
  return (subject ?? '').replace(REPLY_PREFIXES, '').replace(/\s+/g, ' ').trim().toLowerCase()
}

/**
 * The bare address of a recipient entry. Entries come as bare addresses, as
 * "Name <address>" texts or as address records; the name must not take part
 * in the key, or a reply addressed by name would not meet its original.
 */
function addressOf(entry: Address | string | null | undefined): string {
  if (typeof entry === 'string') {
    const bracketed = /<([^<>]*)>\s*$/.exec(entry)
    return (bracketed ? bracketed[1] : entry).trim().toLowerCase()
  }
  if (entry && typeof entry === 'object') {
    const value = typeof entry.email === 'string' ? entry.email : typeof entry.address === 'string' ? entry.address : ''
    return value.trim().toLowerCase()
  }
  return ''
}

/** Sender and recipients, each once, in plain character order, joined by ",". */
export function addressSet(message: Pick<MessageSummary, 'fromAddress' | 'toAddresses'>): string {
  const addresses = new Set<string>()
  const from = addressOf(message.fromAddress)
  if (from) addresses.add(from)
  for (const entry of Array.isArray(message.toAddresses) ? message.toAddresses : []) {
    const address = addressOf(entry)
    if (address) addresses.add(address)
  }
  return [...addresses].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0)).join(',')
}

/** The key under which a message joins a conversation. */
export function conversationKey(message: MessageSummary): string {
  const subject = normalizedSubject(message.subject)
  if (!subject) return message.threadId || message._id
  return `${subject}|${addressSet(message)}`
}

/** Milliseconds of a message's `receivedAt`; unreadable dates count as the oldest. */
export function receivedTime(message: Pick<MessageSummary, 'receivedAt'>): number {
  const time = Date.parse(message.receivedAt)
  return Number.isNaN(time) ? 0 : time
}

/** A copy sorted newest first; equal times keep their order. */
function newestFirst(messages: readonly MessageSummary[]): MessageSummary[] {
  const times = new Map<MessageSummary, number>()
  for (const message of messages) times.set(message, receivedTime(message))
  return [...messages].sort((a, b) => (times.get(b) ?? 0) - (times.get(a) ?? 0))
}

function searching(query: string): boolean {
  return query.trim() !== ''
}

/** The messages the list shows: the search results, or the active folder's messages; newest first. */
export function filteredMessages(input: ShownMessagesInput): MessageSummary[] {
  if (searching(input.searchQuery)) return newestFirst(input.searchResults)
  return newestFirst(input.messages.filter((message) => message.folder === input.activeFolder))
}

/** How many messages stand behind the rows. */
export function totalMessageCount(shown: readonly MessageSummary[]): number {
  return shown.length
}

function senderText(message: MessageSummary): string {
  return message.fromName || message.fromAddress
}

function buildRow(threadId: string, members: MessageSummary[], draftsFolder: boolean): ConversationRow {
  const messages = members.length > 1 ? newestFirst(members) : members
  const participants: string[] = []
  const seen = new Set<string>()
  let hasUnread = false
  let hasStarred = false
  let hasAttachments = false
  let hasDraft = false
  for (const message of messages) {
    const draft = Boolean(message.isDraft || message.hasDraft)
    if (!message.isRead && !draft) hasUnread = true
    if (message.isStarred) hasStarred = true
    if (message.hasAttachments) hasAttachments = true
    if (draft) hasDraft = true
    if (!message.isDraft) {
      const sender = senderText(message)
      if (!seen.has(sender)) {
        seen.add(sender)
        participants.push(sender)
      }
    }
  }
  return {
    threadId,
    messages,
    latest: messages[0],
    count: messages.length,
    hasUnread: hasUnread && !draftsFolder,
    hasStarred,
    hasAttachments,
    hasDraft,
    participants,
  }
}

function sortRowsNewestFirst(rows: ConversationRow[]): ConversationRow[] {
  const times = new Map<ConversationRow, number>()
  for (const row of rows) times.set(row, receivedTime(row.latest))
  return rows.sort((a, b) => (times.get(b) ?? 0) - (times.get(a) ?? 0))
}

/** The conversation rows of the shown messages, newest conversation first. */
export function threadedMessages(input: ConversationInput): ConversationRow[] {
  const draftsFolder = input.activeFolder === 'drafts'
  if (!input.threadingEnabled) {
    return sortRowsNewestFirst(
      input.shown.map((message) => ({ ...buildRow(message._id, [message], draftsFolder), participants: [senderText(message)] })),
    )
  }

  const groups = new Map<string, MessageSummary[]>()
  for (const message of input.shown) {
    const key = conversationKey(message)
    const group = groups.get(key)
    if (group) group.push(message)
    else groups.set(key, [message])
  }

  // The user's own replies from Sent complete the Inbox conversations they
  // answer, but never make a row of their own.
  if (input.activeFolder === 'inbox' && !searching(input.searchQuery)) {
    const shownIds = new Set(input.shown.map((message) => message._id))
    for (const companion of input.companionMessages) {
      if (companion.isDraft || shownIds.has(companion._id)) continue
      const group = groups.get(conversationKey(companion))
      if (!group) continue
      group.push(companion)
      shownIds.add(companion._id)
    }
  }

  const rows: ConversationRow[] = []
  for (const [key, members] of groups) rows.push(buildRow(key, members, draftsFolder))
  return sortRowsNewestFirst(rows)
}
