/**
 * The search of the mail screen: the text, its results and the request that
 * produces them, sent once the user pauses typing. With a local copy the
 * answer from the device shows at once and the service's replaces it; only
 * the answers for the newest text count, whichever kind they are.
 */
import { ref, shallowRef } from 'vue'
import type { MessageSummary, SearchAnswer, SearchRequest } from '@/api/types'
import { ApiError } from '@/api/errors'
import { mapMessageSummary } from '@/api/summaryMapping'

export const SEARCH_DELAY_MS = 250
export const SEARCH_LIMIT = 100

/** The line above the results: more matches than shown, or local results while the service is out of reach. */
export type SearchNotice = 'capped' | 'offline'

export interface SearchServiceClient {
  searchMessages(mailboxId: string, request: SearchRequest): Promise<SearchAnswer>
}

/** Searches the device's copy; null when it cannot answer (no copy, online-only, index not ready). */
export type LocalSearch = (mailboxId: string, text: string, limit: number) => Promise<MessageSummary[] | null>

/** Failures that mean the service could not be reached at all, rather than that it refused the search. */
export function serviceUnreachable(error: unknown): boolean {
  if (!(error instanceof ApiError)) return false
  return error.statusCode === undefined || error.statusCode === 502 || error.statusCode === 503 || error.statusCode === 504
}

export function useMailSearch(options: {
  mailboxId: () => string
  api: SearchServiceClient
  onError: (message: string) => void
  localSearch?: LocalSearch
}) {
  const searchQuery = ref('')
  const searchResults = shallowRef<MessageSummary[]>([])
  const searching = ref(false)
  const searchNotice = ref<SearchNotice | null>(null)
  let timer: ReturnType<typeof setTimeout> | null = null
  let request = 0
  /** The request whose service answer has been shown: a slower local answer for it must not replace that. */
  let answeredByService = 0
  let localShownFor = 0

  function cancelPending(): void {
    if (timer !== null) clearTimeout(timer)
    timer = null
  }

  function clearResults(): void {
    searchResults.value = []
    searchNotice.value = null
  }

  async function showLocal(mine: number, mailboxId: string, q: string): Promise<void> {
    if (!options.localSearch) return
    let found: MessageSummary[] | null
    try {
      found = await options.localSearch(mailboxId, q, SEARCH_LIMIT)
    } catch (error) {
      console.warn('[mail/local-first] local search failed:', error)
      return
    }
    if (found === null || mine !== request || answeredByService === mine) return
    searchResults.value = found
    searchNotice.value = null
    localShownFor = mine
  }

  async function askService(mine: number, mailboxId: string, q: string): Promise<void> {
    searching.value = true
    try {
      const answer = await options.api.searchMessages(mailboxId, { q, folder: 'anywhere', limit: SEARCH_LIMIT })
      if (mine !== request) return
      answeredByService = mine
      const list = Array.isArray(answer?.messages) ? answer.messages : []
      searchResults.value = list.map((wire) => mapMessageSummary(wire, { mailboxId, variant: 'search' }))
      searchNotice.value = answer?.hasMore === true ? 'capped' : null
    } catch (error) {
      if (mine !== request) return
      answeredByService = mine
      if (localShownFor === mine && serviceUnreachable(error)) {
        searchNotice.value = 'offline'
        return
      }
      clearResults()
      options.onError(error instanceof Error && error.message ? error.message : 'Please try again')
    } finally {
      if (mine === request) searching.value = false
    }
  }

  /** Runs the search for a text now: the local answer first when there is one, then the service's. */
  async function runSearch(text: string, mine: number = ++request): Promise<void> {
    const mailboxId = options.mailboxId()
    if (!mailboxId) return
    const q = text.trim()
    if (!q) {
      clearResults()
      return
    }
    await Promise.all([showLocal(mine, mailboxId, q), askService(mine, mailboxId, q)])
  }

  function setSearchQuery(text: string): void {
    searchQuery.value = text
    cancelPending()
    // Every change makes older answers stale, local or from the service.
    const mine = ++request
    const q = text.trim()
    const mailboxId = options.mailboxId()
    if (!q) {
      searching.value = false
      clearResults()
      return
    }
    // The device answers on every keystroke; the service only after a pause.
    if (mailboxId) void showLocal(mine, mailboxId, q)
    timer = setTimeout(() => {
      timer = null
      if (mailboxId) void askService(mine, mailboxId, q)
    }, SEARCH_DELAY_MS)
  }

  return { searchQuery, searchResults, searching, searchNotice, setSearchQuery, runSearch, cancelPending }
}
