/**
 * The layout's derived lists, from the message list's conversation grouping:
 * the messages shown for the folder or search, their conversation rows and
 * how many messages stand behind the rows.
 */
import type { MessageSummary } from '@/api/types'
import { conversationKey, filteredMessages, threadedMessages, totalMessageCount } from './conversations'

export interface LayoutListInput {
  messages: readonly MessageSummary[]
  companionMessages: readonly MessageSummary[]
  searchResults: readonly MessageSummary[]
  searchQuery: string
  activeFolder: string
  threadingEnabled: boolean
}

export function deriveLists(input: LayoutListInput) {
  const shown = filteredMessages(input)
  return {
    filteredMessages: shown,
    threadedMessages: threadedMessages({ ...input, shown }),
    totalMessageCount: totalMessageCount(shown),
  }
}

export function conversationKeyOf(message: MessageSummary): string {
  return conversationKey(message)
}
