/**
 * The mail view's search of the device's copy with the whole search language,
 * through the copy's search index.
 */
import { useMailboxSettings } from '@/shell/useMailboxSettings'
import { DEFAULT_LOCAL_SEARCH_LIMIT } from './localSearch'
import { mailboxKey } from './offlineDatabase'
import { resolveOfflineMode } from './offlineMode'
import type { CachedMessage } from './offlineRecords'
import { getOfflineStore } from './offlineStore'
import { getSearchIndex } from './searchIndex'

/**
 * Matching messages of the copy, newest first. Null when the copy cannot
 * answer: offline mode "online-only", no local database, a search index still
 * being built, or a text the service would refuse.
 */
export async function searchLocalCopy(
  mailboxId: string,
  text: string,
  limit: number = DEFAULT_LOCAL_SEARCH_LIMIT,
): Promise<CachedMessage[] | null> {
  const key = mailboxKey(mailboxId)
  if (!getOfflineStore(key).available) return null
  if (resolveOfflineMode(useMailboxSettings(key).settings.value.offline) === 'online-only') return null
  return getSearchIndex(key).search(text, limit)
}
