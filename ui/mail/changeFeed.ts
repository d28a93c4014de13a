/**
 * Whether anything changed on the service since the last look, from its
 * change feed. The feed only decides whether to reload; its entries are not
 * applied one by one. The state is stored before the reload it causes, so a
 * failing reload does not repeat the same changes.
 */
import type { ChangeFeed } from '@/api/types'
import { readStorage, writeStorage } from '@/shell/storage'

export function changeStateKey(mailboxId: string): string {
  return `quorvel.jmapState:${mailboxId}`
}

export interface ChangeFeedClient {
  getChangesSince(mailboxId: string, since?: string | null): Promise<ChangeFeed>
}

function listLength(value: unknown): number {
  return Array.isArray(value) ? value.length : 0
}

export async function checkChangeFeed(
  api: ChangeFeedClient,
  mailboxId: string,
  fullRefresh: () => Promise<void>,
): Promise<void> {
  let reload = false
  try {
    const stored = readStorage(changeStateKey(mailboxId)) ?? ''
    const answer = await api.getChangesSince(mailboxId, stored || undefined)
    if (!stored) {
      if (typeof answer?.state === 'string' && answer.state) writeStorage(changeStateKey(mailboxId), answer.state)
      reload = true
    } else {
      if (typeof answer?.newState === 'string' && answer.newState) {
        writeStorage(changeStateKey(mailboxId), answer.newState)
      }
      const changes = listLength(answer?.created) + listLength(answer?.updated) + listLength(answer?.destroyed)
      reload = Boolean(answer?.resync) || changes > 0 || Boolean(answer?.hasMoreChanges)
    }
  } catch {
    reload = true
  }
  if (reload) await fullRefresh()
}
