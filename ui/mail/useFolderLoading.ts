/**
 * Loading the current folder: the local copy first, then the service's first
 * page, with paging, one automatic retry after a failure, the Scheduled
 * virtual folder and the Sent list that completes Inbox conversations.
 */
import { computed, reactive } from 'vue'
import { mapMessageSummary } from '@/api/summaryMapping'
import type { MessageSummary, WireMessageSummary } from '@/api/types'
import { mergeFirstPage } from '@/offline/folderMerge'
import { prefetchBodiesInMemory } from './bodyPrefetch'
import { PAGE_SIZE, pagesFor } from './folderMemory'
import { folderKey } from './folderNames'
import { currentKey, currentList, keepsWholeMailbox, serviceName, type MailViewContext } from './mailViewContext'
import { scheduledSummary } from './scheduledSummaries'
import { actionText } from './actionTexts'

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
  /** The list each folder shows straight from the local copy, while nothing newer replaced it. */
  const shownLocal = new Map<string, MessageSummary[]>()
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

  /**
   * The whole local folder, newest first, read in slices after the newest page
   * the local answer gave. While `show` holds (the list on screen is that
   * local page) each slice is appended as it arrives, so a large folder fills
   * in without ever holding up the page. Null when the read failed or the user
   * left the folder before it ended.
   */
  async function readWholeLocalFolder(
    mailboxId: string,
    slug: string,
    newestPage: MessageSummary[],
    show: boolean,
  ): Promise<MessageSummary[] | null> {
    const key = folderKey(mailboxId, slug)
    const sync = context.sync(mailboxId)
    const folder = [...newestPage]
    try {
      if (show) {
        const total = await sync.countFolder(slug)
        if (total > 0) memory.setPage(key, { total })
      }
      let showing = show
      let pending: MessageSummary[] = []
      // Every append makes the list derive its rows again, so slices are
      // handed on in batches that grow with the list: few appends in all,
      // and none costs more than drawing the whole list once.
      const appendPending = (force: boolean) => {
        // A newer answer may have replaced the local page in the meantime.
        showing = showing && memory.get(key) === shownLocal.get(key)
        if (!showing || pending.length === 0) return
        const shown = memory.get(key) ?? []
        if (!force && pending.length < shown.length / 2) return
        const added = recentlyActed.filter(pending)
        pending = []
        const grown = [...shown, ...added]
        memory.set(key, grown)
        shownLocal.set(key, grown)
        layout.setMessages(added, { append: true })
      }
      await sync.streamFolder(slug, {
        after: newestPage[newestPage.length - 1] ?? null,
        cancelled: () => !stillOn(mailboxId, slug),
        onSlice: (slice) => {
          folder.push(...slice)
          pending.push(...slice)
          appendPending(false)
        },
      })
      appendPending(true)
    } catch (error) {
      console.warn('[mail/local-first] cache read failed:', error)
      return null
    }
    return stillOn(mailboxId, slug) ? folder : null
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
      const showsLocal = result.fromCache.length > 0 && !remembered
      if (showsLocal) {
        const list = recentlyActed.filter(result.fromCache)
        remember(mailboxId, slug, list)
        shownLocal.set(key, list)
        loadingKeys.delete(key)
        context.feedRecipients(list)
      }
      // In "full" mode the rest of the local folder follows the newest page,
      // whether or not the service answers.
      const wholeLocal = keepsWholeMailbox(context)
        ? readWholeLocalFolder(mailboxId, slug, result.fromCache, showsLocal)
        : null

      const page = await result.hydrate
      if (page) {
        let list = recentlyActed.filter(page.messages)
        let state = { loadedPages: 1, total: page.total, hasMore: page.messages.length >= PAGE_SIZE }
        if (wholeLocal) {
          // The whole folder as it is once the page is stored: the folder as
          // read, with the page reconciled into it the way the write does.
          await result.written
          const local = await wholeLocal
          const whole = local ? mergeFirstPage(slug, local, page.messages) : null
          if (whole && whole.length > page.messages.length) {
            list = recentlyActed.filter(whole)
            state = { loadedPages: pagesFor(list.length), total: list.length, hasMore: false }
          }
        }
        shownLocal.delete(key)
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
        if (wholeLocal) await wholeLocal
        shownLocal.delete(key)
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
      context.toasts.error(actionText('selectAllFailed'), actionText('pleaseTryAgain'))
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
