/**
 * The search of the mail screen: the text, its results and the request that
 * produces them, sent once the user pauses typing. Only the newest answer
 * counts.
 */
import { ref, shallowRef } from 'vue'
import type { MessageSummary, SearchAnswer, SearchRequest } from '@/api/types'
import { mapMessageSummary } from '@/api/summaryMapping'

export const SEARCH_DELAY_MS = 250
export const SEARCH_LIMIT = 100

export interface SearchServiceClient {
  searchMessages(mailboxId: string, request: SearchRequest): Promise<SearchAnswer>
}

export function useMailSearch(options: {
  mailboxId: () => string
  api: SearchServiceClient
  onError: (message: string) => void
}) {
  const searchQuery = ref('')
  const searchResults = shallowRef<MessageSummary[]>([])
  const searching = ref(false)
  let timer: ReturnType<typeof setTimeout> | null = null
  let request = 0

  function cancelPending(): void {
    if (timer !== null) clearTimeout(timer)
    timer = null
  }

  async function runSearch(text: string): Promise<void> {
    const mailboxId = options.mailboxId()
    if (!mailboxId) return
    const q = text.trim()
    if (!q) {
      searchResults.value = []
      return
    }
    const mine = ++request
    searching.value = true
    try {
      const answer = await options.api.searchMessages(mailboxId, { q, folder: 'anywhere', limit: SEARCH_LIMIT })
      if (mine !== request) return
      const list = Array.isArray(answer?.messages) ? answer.messages : []
      searchResults.value = list.map((wire) => mapMessageSummary(wire, { mailboxId, variant: 'search' }))
    } catch (error) {
      if (mine !== request) return
      searchResults.value = []
      options.onError(error instanceof Error && error.message ? error.message : 'Please try again')
    } finally {
      if (mine === request) searching.value = false
    }
  }

  function setSearchQuery(text: string): void {
    searchQuery.value = text
    cancelPending()
    if (!text.trim()) {
      // An answer still on its way must not bring results back.
      request += 1
      searching.value = false
      searchResults.value = []
      return
    }
    timer = setTimeout(() => {
      timer = null
      void runSearch(text)
    }, SEARCH_DELAY_MS)
  }

  return { searchQuery, searchResults, searching, setSearchQuery, runSearch, cancelPending }
}
