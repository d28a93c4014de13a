/**
 * What the mail view remembers of each folder while it lives: the list last
 * shown (so a return is instant) and how far its pages were loaded. Keys are
 * the mailbox and the slug joined by "-".
 */
import { ref, type Ref } from 'vue'
import type { MessageSummary } from '@/api/types'

export const PAGE_SIZE = 200

export interface FolderPageState {
  loadedPages: number
  total: number
  hasMore: boolean
  loading: boolean
}

export interface FolderMemory {
  /** Bumped on every page-state change so that values derived from it recompute. */
  readonly revision: Ref<number>
  has(key: string): boolean
  get(key: string): MessageSummary[] | undefined
  set(key: string, list: MessageSummary[]): void
  drop(key: string): void
  /** Every remembered list, with its key. */
  entries(): IterableIterator<[string, MessageSummary[]]>
  page(key: string): FolderPageState
  setPage(key: string, changes: Partial<FolderPageState>): void
}

const EMPTY_PAGE: FolderPageState = Object.freeze({ loadedPages: 0, total: 0, hasMore: false, loading: false })

export function createFolderMemory(): FolderMemory {
  const lists = new Map<string, MessageSummary[]>()
  const pages = new Map<string, FolderPageState>()
  const revision = ref(0)
  return {
    revision,
    has: (key) => lists.has(key),
    get: (key) => lists.get(key),
    set: (key, list) => {
      lists.set(key, list)
    },
    drop: (key) => {
      lists.delete(key)
    },
    entries: () => lists.entries(),
    page: (key) => {
      void revision.value
      return pages.get(key) ?? EMPTY_PAGE
    },
    setPage: (key, changes) => {
      pages.set(key, { ...(pages.get(key) ?? EMPTY_PAGE), ...changes })
      revision.value += 1
    },
  }
}

/** Pages needed for `count` messages, at least one. */
export function pagesFor(count: number): number {
  return Math.max(1, Math.ceil(count / PAGE_SIZE))
}
