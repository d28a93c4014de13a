/**
 * Loading the current folder: the local copy first, then the service's first
 * page, with paging, one automatic retry after a failure, the Scheduled
 * virtual folder and the Sent list that completes Inbox conversations.
 */
import { computed, reactive } from 'vue'
import { mapMessageSummary } from '@/api/summaryMapping'
import type { MessageSummary, WireMessageSummary } from '@/api/types'
import { sortNewestFirst } from '@/offline/messageOrder'
import { prefetchBodiesInMemory } from './bodyPrefetch'
import { PAGE_SIZE, pagesFor } from './folderMemory'
import { folderKey } from './folderNames'
import { currentKey, currentList, keepsWholeMailbox, serviceName, type MailViewContext } from './mailViewContext'
import { scheduledSummary } from './scheduledSummaries'

export const RETRY_DELAY_MS = 5000
export const SELECT_ALL_LIMIT = 1000
const BODY_PREFETCH_IDS = 50

/**
 * A reloaded list is made of fresh summaries; bodies already fetched for the
 * same messages carry over, so a refresh neither loses them nor fetches them again.
 */
function keepLoadedBodies(previous: readonly MessageSummary[] | undefined, next: MessageSummary[]): void {
  if (!previous || previous.length === 0) return
  const byId = new Map(previous.map((message) => [message._id, message]))
  for (const message of next) {
    const earlier = byId.get(message._id)
    if (!earlier || message.bodyHtml !== undefined || message.bodyText !== undefined) continue
    if (earlier.bodyHtml === undefined && earlier.bodyText === undefined) continue
    message.bodyHtml = earlier.bodyHtml
    message.bodyText = earlier.bodyText
    if (earlier.attachments) message.attachments = earlier.attachments
    for (const extra of ['ccAddresses', 'headers', 'dispositionNotificationTo'] as const) {
      const value = (earlier as unknown as Record<string, unknown>)[extra]
      if (value !== undefined) (message as unknown as Record<string, unknown>)[extra] = value
    }
  }
}

export function useFolderLoading(context: MailViewContext) {
  const { memory, layout, recentlyActed } = context
  /** Folder keys whose loading state is shown (nothing of them on screen yet). */
  const loadingKeys = reactive(new Set<string>())
  /** Folder keys whose last load failed while nothing of them was held. */
  const failedKeys = reactive(new Set<string>())
  const retryMarks = new Set<string>()
  const timers = new Set<ReturnType<typeof setTimeout>>()

  const pageState = computed(() => memory.page(currentKey(context)))
  const isLoading = computed(() => loadingKeys.has(currentKey(context)))
  const loadFailed = computed(() => failedKeys.has(currentKey(context)))
  const hasMoreOnServer = computed(() => pageState.value.hasMore)
  const loadingMore = computed(() => pageState.value.loadedPages > 0 && pageState.value.loading)
  const serverTotalCount = computed(() => pageState.value.total)

  function mapper(mailboxId: string, slug: string) {
    return (wire: WireMessageSummary) => mapMessageSummary(wire, { mailboxId, folder: slug, variant: 'view' })
  }

  function stillOn(mailboxId: string, slug: string): boolean {
    return context.mailbox().mailboxId === mailboxId && layout.activeFolder.value === slug
  }

  /**
   * Remembers the list and puts it on screen while the user is still on that
   * folder; an answer for a folder the user has left must not replace what
   * the screen shows now.
   */
  function remember(mailboxId: string, slug: string, list: MessageSummary[]): void {
    const key = folderKey(mailboxId, slug)
    keepLoadedBodies(memory.get(key), list)
    context.readMarks.apply(list)
    memory.set(key, list)
    if (stillOn(mailboxId, slug)) layout.setMessages(list)
  }

  async function loadScheduled(mailboxId: string, key: string): Promise<void> {
    const { email, name } = context.mailbox()
    try {
      const submissions = await context.api.listSubmissions(mailboxId)
      const list = (Array.isArray(submissions) ? submissions : []).map((submission) =>
        scheduledSummary(submission, { mailboxId, email, name }),
      )
      remember(mailboxId, 'scheduled', list)
      memory.setPage(key, { total: list.length, loadedPages: 1 })
    } catch (error) {
      console.error('Failed to load scheduled submissions:', error)
    }
  }

  async function loadCompanions(mailboxId: string): Promise<void> {
    try {
      const result = await context.sync(mailboxId).loadFolder('sent', 'Sent', {
        page: 1,
        perPage: PAGE_SIZE,
        mapApiMessage: mapper(mailboxId, 'sent'),
      })
      if (result.fromCache.length > 0 && stillOn(mailboxId, 'inbox')) layout.setCompanionMessages(result.fromCache)
      const page = await result.hydrate
      if (page && stillOn(mailboxId, 'inbox')) layout.setCompanionMessages(page.messages)
    } catch {
      // The Inbox shows without its sent replies.
    }
  }

  async function wholeLocalFolder(mailboxId: string, slug: string, pageLength: number): Promise<MessageSummary[] | null> {
    try {
      const cached = await context.readCachedFolder(mailboxId, slug)
      return cached.length > pageLength ? recentlyActed.filter(sortNewestFirst(cached)) : null
    } catch (error) {
      console.warn('[mail/local-first] cache read failed:', error)
      return null
    }
  }

  function startBodyPrefetch(mailboxId: string, slug: string, list: MessageSummary[], pageIds: string[]): void {
    const folderName = serviceName(context, slug)
    context
      .sync(mailboxId)
      .prefetchBodies(pageIds.slice(0, BODY_PREFETCH_IDS), folderName)
      .catch(() => undefined)
    void prefetchBodiesInMemory(context, list, folderName).catch(() => undefined)
  }

  function scheduleRetry(mailboxId: string, slug: string, key: string): void {
    if (retryMarks.has(key)) return
    retryMarks.add(key)
    const timer = setTimeout(() => {
      timers.delete(timer)
      if (stillOn(mailboxId, slug)) void loadCurrentFolder()
    }, RETRY_DELAY_MS)
    timers.add(timer)
  }

  async function loadCurrentFolder(): Promise<void> {
    const mailboxId = context.mailbox().mailboxId
    if (!mailboxId) return
    const slug = layout.activeFolder.value
    const key = folderKey(mailboxId, slug)
    const remembered = memory.has(key)
    if (!remembered) loadingKeys.add(key)
    recentlyActed.prune()
    failedKeys.delete(key)
    memory.setPage(key, { loadedPages: 0, total: 0, hasMore: false, loading: true })
    try {
      if (slug === 'scheduled') {
        await loadScheduled(mailboxId, key)
        return
      }
      const folderName = serviceName(context, slug)
      const result = await context.sync(mailboxId).loadFolder(slug, folderName, {
        page: 1,
        perPage: PAGE_SIZE,
        mapApiMessage: mapper(mailboxId, slug),
      })
      if (result.fromCache.length > 0 && !remembered) {
        const list = recentlyActed.filter(result.fromCache)
        remember(mailboxId, slug, list)
        loadingKeys.delete(key)
        context.feedRecipients(list)
      }

      const page = await result.hydrate
      if (page) {
        let list = recentlyActed.filter(page.messages)
        let state = { loadedPages: 1, total: page.total, hasMore: page.messages.length >= PAGE_SIZE }
        if (keepsWholeMailbox(context)) {
          // The page is stored after it is handed over; the whole folder is read once it is in.
          await result.written
          const whole = await wholeLocalFolder(mailboxId, slug, page.messages.length)
          if (whole) {
            list = whole
            state = { loadedPages: pagesFor(whole.length), total: whole.length, hasMore: false }
          }
        }
        memory.setPage(key, state)
        remember(mailboxId, slug, list)
        if (slug === 'inbox') void loadCompanions(mailboxId)
        context.feedRecipients(list)
        startBodyPrefetch(
          mailboxId,
          slug,
          list,
          page.messages.map((message) => message._id),
        )
        retryMarks.delete(key)
      } else {
        const held = memory.get(key)?.length ?? 0
        if (held > 0) memory.setPage(key, { loadedPages: pagesFor(held), total: held, hasMore: held >= PAGE_SIZE })
        else failedKeys.add(key)
        scheduleRetry(mailboxId, slug, key)
      }
    } catch (error) {
      console.error('Failed to load folder messages:', error)
      if ((memory.get(key)?.length ?? 0) === 0) failedKeys.add(key)
    } finally {
      loadingKeys.delete(key)
      memory.setPage(key, { loading: false })
    }
  }

  async function loadMore(): Promise<void> {
    const mailboxId = context.mailbox().mailboxId
    if (!mailboxId) return
    const slug = layout.activeFolder.value
    const key = folderKey(mailboxId, slug)
    const state = memory.page(key)
    if (state.loading || !state.hasMore) return
    memory.setPage(key, { loading: true })
    try {
      const nextPage = state.loadedPages + 1
      const folderName = serviceName(context, slug)
      const answer = await context.api.getMessages(mailboxId, { folder: folderName, page: nextPage, perPage: PAGE_SIZE })
      const wire = Array.isArray(answer?.messages) ? answer.messages : []
      const fetched = recentlyActed.filter(wire.map(mapper(mailboxId, slug)))
      const held = memory.get(key) ?? []
      const present = new Set(held.map((message) => message._id))
      const added = fetched.filter((message) => !present.has(message._id))
      const combined = [...held, ...added]
      memory.set(key, combined)
      if (stillOn(mailboxId, slug)) layout.setMessages(added, { append: true })
      context.feedRecipients(added)
      void prefetchBodiesInMemory(context, added, folderName).catch(() => undefined)
      const serviceTotal = answer?.pagination?.total
      memory.setPage(key, {
        loadedPages: nextPage,
        total: Math.max(typeof serviceTotal === 'number' ? serviceTotal : state.total, combined.length),
        hasMore: wire.length >= PAGE_SIZE,
      })
    } catch (error) {
      console.error('Failed to load more folder messages:', error)
    } finally {
      memory.setPage(key, { loading: false })
    }
  }

  async function selectAllInFolder(): Promise<void> {
    const mailboxId = context.mailbox().mailboxId
    if (!mailboxId) return
    try {
      const folderName = serviceName(context, layout.activeFolder.value)
      const answer = await context.api.getMessages(mailboxId, { folder: folderName, page: 1, perPage: SELECT_ALL_LIMIT })
      const ids = (Array.isArray(answer?.messages) ? answer.messages : [])
        .map((message) => (typeof message.filename === 'string' && message.filename) || message.id || '')
        .filter((id) => id !== '')
        .slice(0, SELECT_ALL_LIMIT)
      layout.setSelection(ids)
    } catch (error) {
      console.error('Failed to select all in folder:', error)
      context.toasts.error('Could not select all', 'Please try again')
    }
  }

  /** Shows a folder just chosen: its remembered list at once, else the loading state. */
  function showChosenFolder(): void {
    const key = currentKey(context)
    if (memory.has(key)) layout.setMessages(currentList(context))
    else loadingKeys.add(key)
  }

  function forgetCurrentFolder(): void {
    memory.drop(currentKey(context))
  }

  function dispose(): void {
    for (const timer of timers) clearTimeout(timer)
    timers.clear()
  }

  return {
    isLoading,
    loadFailed,
    hasMoreOnServer,
    loadingMore,
    serverTotalCount,
    loadCurrentFolder,
    loadMore,
    selectAllInFolder,
    showChosenFolder,
    forgetCurrentFolder,
    dispose,
  }
}

export type FolderLoading = ReturnType<typeof useFolderLoading>
