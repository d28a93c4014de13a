import type { Router } from 'vue-router'
import { putServiceMessages } from '@/offline/serviceMessageWrites'
import { mailboxKey } from '@/offline/offlineDatabase'
import { getSearchIndex } from '@/offline/searchIndex'
import { useConfirmation } from './useConfirmation'
import { useToasts } from './useToasts'

/** Handles the browser tests drive the shell through; never part of a release build. */
export interface QuorvelTestHooks {
  router: Router
  /** Every address the router arrived at, in order; the first is where the start-up navigation landed. */
  landings: readonly string[]
  toasts: ReturnType<typeof useToasts>
  confirmation: ReturnType<typeof useConfirmation>
  /** Fills a mailbox's local copy with messages as the service lists them (large-mailbox tests and benchmarks). */
  localCopy: { putServiceMessages: typeof putServiceMessages }
  /** Builds or loads a mailbox's search index of the local copy; true once it answers searches. */
  searchIndex: { prepare(mailboxId: string): Promise<boolean> }
}

declare global {
  interface Window {
    __quorvelTest?: QuorvelTestHooks
  }
}

/** Call right after mounting, while the start-up navigation is still under way, so it is recorded too. */
export function installTestHooks(router: Router): void {
  const landings: string[] = []
  router.afterEach((to, _from, failure) => {
    if (!failure) landings.push(to.fullPath)
  })
  window.__quorvelTest = Object.freeze({
    router,
    landings,
    toasts: useToasts(),
    confirmation: useConfirmation(),
    localCopy: { putServiceMessages },
    searchIndex: { prepare: (mailboxId: string) => getSearchIndex(mailboxKey(mailboxId)).prepare() },
  })
}
