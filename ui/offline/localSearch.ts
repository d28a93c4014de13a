/**
 * Search of the local copy while the service is out of reach: a plain
 * case-insensitive substring match over the Inbox and Sent folders.
 */
import { sortNewestFirst } from './messageOrder'
import type { CachedMessage } from './offlineRecords'

export const LOCAL_SEARCH_FOLDERS = ['inbox', 'sent'] as const
export const DEFAULT_LOCAL_SEARCH_LIMIT = 100

function matches(message: CachedMessage, needle: string): boolean {
  const fields = [message.subject, message.fromAddress, message.fromName, message.preview]
  return fields.some((field) => typeof field === 'string' && field.toLowerCase().includes(needle))
}

export async function searchLocalMessages(
  readFolder: (slug: string) => Promise<CachedMessage[]>,
  text: string,
  limit: number = DEFAULT_LOCAL_SEARCH_LIMIT,
): Promise<CachedMessage[]> {
  const needle = text.trim().toLowerCase()
  if (!needle) return []
  const folders = await Promise.all(LOCAL_SEARCH_FOLDERS.map((slug) => readFolder(slug)))
  const found = folders.flat().filter((message) => matches(message, needle))
  return sortNewestFirst(found).slice(0, Math.max(0, limit))
}
