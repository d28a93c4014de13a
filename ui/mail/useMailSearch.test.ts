import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { MessageSummary, SearchAnswer } from '@/api/types'
import { ApiError } from '@/api/errors'
import { mapMessageSummary } from '@/api/summaryMapping'
import { wireMessage } from './testing/fakeMailService'
import { SEARCH_DELAY_MS, useMailSearch, type LocalSearch } from './useMailSearch'

interface Pending<T> {
  resolve(value: T): void
  reject(reason: unknown): void
}

/** A service whose answers the test releases one by one. */
function heldService() {
  const pending: Array<{ q: string } & Pending<SearchAnswer>> = []
  return {
    pending,
    searchMessages: vi.fn(
      (_mailbox: string, request: { q: string }) =>
        new Promise<SearchAnswer>((resolve, reject) => pending.push({ q: request.q, resolve, reject })),
    ),
  }
}

function summary(id: string): MessageSummary {
  return mapMessageSummary(wireMessage(id), { mailboxId: 'mb1', variant: 'search' })
}

function setup(local?: LocalSearch) {
  const api = heldService()
  const errors: string[] = []
  const search = useMailSearch({ mailboxId: () => 'mb1', api, onError: (message) => errors.push(message), localSearch: local })
  const ids = () => search.searchResults.value.map((message) => message._id)
  return { api, errors, search, ids }
}

const flush = () => vi.advanceTimersByTimeAsync(0)

beforeEach(() => {
  vi.useFakeTimers()
})

afterEach(() => {
  vi.useRealTimers()
})

describe('the mail search', () => {
  it('sends one request after the pause and drops a late answer for an older text', async () => {
    const { api, search, ids } = setup()
    for (const text of ['i', 'in', 'inv', 'invo', 'invoi']) {
      search.setSearchQuery(text)
      await vi.advanceTimersByTimeAsync(100)
    }
    expect(api.searchMessages).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS)
    expect(api.searchMessages.mock.calls.map((call) => call[1].q)).toEqual(['invoi'])

    search.setSearchQuery('invoice')
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS)
    api.pending[1].resolve({ messages: [wireMessage('new1')] })
    await flush()
    api.pending[0].resolve({ messages: [wireMessage('old1')] })
    await flush()
    expect(ids()).toEqual(['new1'])
  })

  it('shows the local answer at once, then the service answer, and keeps no older answer of either kind', async () => {
    const localAnswers: Array<{ text: string } & Pending<MessageSummary[] | null>> = []
    const local: LocalSearch = (_mailbox, text) => new Promise((resolve, reject) => localAnswers.push({ text, resolve, reject }))
    const { api, search, ids } = setup(local)

    search.setSearchQuery('lun')
    search.setSearchQuery('lunch')
    expect(localAnswers.map((answer) => answer.text)).toEqual(['lun', 'lunch'])
    localAnswers[1].resolve([summary('local2')])
    await flush()
    localAnswers[0].resolve([summary('local1')])
    await flush()
    expect(ids()).toEqual(['local2'])

    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS)
    api.pending[0].resolve({ messages: [wireMessage('svc1'), wireMessage('svc2')], hasMore: true })
    await flush()
    expect(ids()).toEqual(['svc1', 'svc2'])
    expect(search.searchNotice.value).toBe('capped')
  })

  it('a slow local answer never replaces the service answer of the same text', async () => {
    let release: (value: MessageSummary[]) => void = () => undefined
    const { api, search, ids } = setup(() => new Promise((resolve) => (release = resolve)))
    search.setSearchQuery('lunch')
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS)
    api.pending[0].resolve({ messages: [wireMessage('svc1')] })
    await flush()
    release([summary('local1')])
    await flush()
    expect(ids()).toEqual(['svc1'])
  })

  it.each([
    ['unreachable with local results', [summary('local1')], new ApiError('Network error or server unavailable'), ['local1'], 'offline', []],
    ['unreachable without a local answer', null, new ApiError('Network error or server unavailable'), [], null, ['Network error or server unavailable']],
    ['refused by the service', [summary('local1')], new ApiError('Invalid search term larger:huge', 400), [], null, ['Invalid search term larger:huge']],
  ] as const)('when the service is %s', async (_case, localAnswer, failure, shown, notice, toasts) => {
    const { api, search, ids, errors } = setup(async () => (localAnswer ? [...localAnswer] : null))
    search.setSearchQuery('lunch')
    await flush()
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS)
    api.pending[0].reject(failure)
    await flush()
    expect(ids()).toEqual(shown)
    expect(search.searchNotice.value).toBe(notice)
    expect(errors).toEqual(toasts)
  })

  it('clearing the text drops every answer still on its way', async () => {
    let release: (value: MessageSummary[]) => void = () => undefined
    const { api, search, ids } = setup(() => new Promise((resolve) => (release = resolve)))
    search.setSearchQuery('lunch')
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS)
    search.setSearchQuery('')
    release([summary('local1')])
    api.pending[0].resolve({ messages: [wireMessage('svc1')] })
    await flush()
    expect(ids()).toEqual([])
  })
})
