/**
 * Removal of messages older than the sync window from the standard folders.
 * Custom folders and messages without a readable date (or dated at the epoch)
 * are never evicted, and "full" mode keeps everything.
 */
import type { OfflineMode } from '@/shell/useMailboxSettings'
import type { OfflineStore } from './offlineStore'

export const EVICTED_FOLDERS = ['inbox', 'sent', 'drafts', 'trash', 'spam', 'archive'] as const
const DAY_MS = 86_400_000

/** Returns the number of messages chosen for removal. */
export async function evictOldMessages(
  store: OfflineStore,
  mode: OfflineMode,
  days: number,
  now: number = Date.now(),
): Promise<number> {
  if (!store.available || !(days > 0) || mode === 'full') return 0
  const cutOff = now - days * DAY_MS
  const chosen: string[] = []
  for (const folder of EVICTED_FOLDERS) {
    try {
      // Only the records past the cut-off are touched, and only their keys.
      chosen.push(...(await store.getIdsOlderThan(folder, cutOff)))
    } catch (error) {
      console.warn('[mail/sync] eviction folder scan failed:', folder, error)
    }
  }
  if (chosen.length > 0) {
    try {
      await store.deleteMessages(chosen)
    } catch (error) {
      console.warn('[mail/sync] eviction delete failed:', error)
    }
  }
  return chosen.length
}
