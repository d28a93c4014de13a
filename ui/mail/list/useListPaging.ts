/**
 * Paging of the message list: whole pages on wide screens, a growing list in
 * scroll mode (narrow screens and infinite lists), and the hand-over with the
 * controller when "Next" needs rows the service has not sent yet: the list
 * asks for more, marks the advance as pending, and turns the page once the
 * rows have grown past it.
 */
import { computed, ref, watch, type ComputedRef, type Ref } from 'vue'
import { countText, localPageCount, totalPageCount, type CountText } from './paging'

export interface PagingSource {
  rowCount: () => number
  /** Messages behind the rows. */
  messageCount: () => number
  firstRowId: () => string | undefined
  pageSize: () => number
  scrollMode: () => boolean
  infiniteList: () => boolean
  hasMoreOnServer: () => boolean
  loadingMore: () => boolean
  serverTotalCount: () => number | null | undefined
}

export interface PagingEffects {
  loadMore(): void
  scrollToTop(): void
}

export interface ListPaging {
  page: Ref<number>
  advancePending: Ref<boolean>
  totalPages: ComputedRef<number>
  localPages: ComputedRef<number>
  /** Index range of the rows shown: [start, end). */
  shownRange: ComputedRef<{ start: number; end: number }>
  count: ComputedRef<CountText>
  canPrevious: ComputedRef<boolean>
  canNext: ComputedRef<boolean>
  lastPageShown: ComputedRef<boolean>
  previous(): void
  next(): void
  /** Reacts to the distance between the scroll position and the bottom of the list. */
  onScrolled(distanceFromBottom: number): void
}

const SHOW_MORE_DISTANCE = 200
const LOAD_MORE_DISTANCE = 600

export function useListPaging(source: PagingSource, effects: PagingEffects): ListPaging {
  const page = ref(1)
  const advancePending = ref(false)

  const localPages = computed(() => localPageCount(source.rowCount(), source.pageSize()))
  const totalPages = computed(() =>
    totalPageCount({
      rows: source.rowCount(),
      messages: source.messageCount(),
      pageSize: source.pageSize(),
      serverTotalCount: source.serverTotalCount(),
      hasMoreOnServer: source.hasMoreOnServer(),
    }),
  )
  const shownRange = computed(() => {
    const size = source.pageSize()
    const rows = source.rowCount()
    const end = Math.min(rows, page.value * size)
    return { start: source.scrollMode() ? 0 : Math.min(rows, (page.value - 1) * size), end }
  })
  const count = computed(() =>
    countText({
      rows: source.rowCount(),
      messages: source.messageCount(),
      pageSize: source.pageSize(),
      serverTotalCount: source.serverTotalCount(),
      hasMoreOnServer: source.hasMoreOnServer(),
      page: page.value,
      infiniteList: source.infiniteList(),
    }),
  )
  const lastPageShown = computed(() => page.value >= localPages.value)
  const canPrevious = computed(() => page.value > 1)
  const canNext = computed(() => page.value < localPages.value || source.hasMoreOnServer())

  function reset(): void {
    page.value = 1
    advancePending.value = false
    effects.scrollToTop()
  }

  function next(): void {
    if (!canNext.value) return
    if (page.value < localPages.value) {
      page.value += 1
      effects.scrollToTop()
      return
    }
    if (source.hasMoreOnServer() && !source.loadingMore()) {
      advancePending.value = true
      effects.loadMore()
    }
  }

  function previous(): void {
    if (page.value <= 1) return
    page.value -= 1
    effects.scrollToTop()
  }

  function onScrolled(distance: number): void {
    const scrollMode = source.scrollMode()
    if (scrollMode && distance < SHOW_MORE_DISTANCE && page.value < localPages.value) page.value += 1
    if (
      source.hasMoreOnServer() &&
      !source.loadingMore() &&
      (scrollMode || lastPageShown.value) &&
      distance < LOAD_MORE_DISTANCE
    ) {
      effects.loadMore()
    }
  }

  // One watcher for every input so the order is fixed: another folder resets
  // first, grown rows complete a pending advance, and only then does the end
  // of a load clear a mark that nothing completed.
  watch(
    () => [source.firstRowId(), source.rowCount(), source.loadingMore()] as const,
    ([firstId, rows, loading], [previousFirstId, , wasLoading]) => {
      if (rows === 0 || firstId !== previousFirstId) {
        reset()
        return
      }
      if (advancePending.value && rows > page.value * source.pageSize()) {
        advancePending.value = false
        page.value += 1
        effects.scrollToTop()
      }
      if (wasLoading && !loading) advancePending.value = false
    },
  )

  // A page beyond what exists (fewer rows after an action) falls back to the last one.
  watch(totalPages, (total) => {
    if (page.value > total) page.value = total
  })

  return { page, advancePending, totalPages, localPages, shownRange, count, canPrevious, canNext, lastPageShown, previous, next, onScrolled }
}
