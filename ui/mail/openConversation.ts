/** Which messages an opened message brings along, and where closing it leads. */
import type { MessageSummary } from '@/api/types'
import { conversationKeyOf } from './layoutThreads'

function receivedTime(message: MessageSummary): number {
  const time = Date.parse(message.receivedAt)
  return Number.isNaN(time) ? 0 : time
}

/**
 * The open conversation for message `id`, oldest first, or null when the
 * message is not loaded. With conversation view on it holds every message of
 * the list the message came from that shares its conversation key, and in
 * the Inbox the sent replies that belong to it.
 */
export function conversationOf(
  id: string,
  source: {
    messages: readonly MessageSummary[]
    companionMessages: readonly MessageSummary[]
    searchResults: readonly MessageSummary[]
    activeFolder: string
    threadingEnabled: boolean
  },
): MessageSummary[] | null {
  let base: readonly MessageSummary[] = source.messages
  let opened = source.messages.find((message) => message._id === id)
  if (!opened) opened = source.companionMessages.find((message) => message._id === id)
  if (!opened) {
    opened = source.searchResults.find((message) => message._id === id)
    base = source.searchResults
  }
  if (!opened) return null
  let conversation: MessageSummary[] = [opened]
  if (source.threadingEnabled) {
    const key = conversationKeyOf(opened)
    conversation = base.filter((message) => conversationKeyOf(message) === key)
    if (source.activeFolder === 'inbox' && base === source.messages) {
      const present = new Set(conversation.map((message) => message._id))
      for (const companion of source.companionMessages) {
        if (!present.has(companion._id) && conversationKeyOf(companion) === key) conversation.push(companion)
      }
    }
    if (!conversation.includes(opened)) conversation.push(opened)
  }
  return conversation
    .map((message, index) => ({ message, index, time: receivedTime(message) }))
    .sort((a, b) => a.time - b.time || a.index - b.index)
    .map((entry) => entry.message)
}

function folderOf(message: MessageSummary | undefined): string {
  const folder = (message?.folder ?? '').toLowerCase()
  return folder === 'junk' ? 'spam' : folder
}

/**
 * The folder to land in when the conversation closes: the current folder
 * when the conversation has a message there, else the opened message's own.
 */
export function closingTarget(
  openedId: string | null,
  conversation: readonly MessageSummary[],
  activeFolder: string,
): string {
  const opened = conversation.find((message) => message._id === openedId) ?? conversation[0]
  if (!opened) return ''
  const active = activeFolder.toLowerCase() === 'junk' ? 'spam' : activeFolder.toLowerCase()
  if (conversation.some((message) => folderOf(message) === active)) return activeFolder
  return folderOf(opened)
}
