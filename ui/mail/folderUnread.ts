/**
 * The system folder list with its unread counts. A local read or unread
 * change is remembered for a few seconds, so that a folder count the service
 * worked out before the change does not undo it on screen.
 */
import type { SystemFolder } from './folderCounts'

export const UNREAD_ADJUSTMENT_MS = 8000

export interface UnreadAdjustment {
  delta: number
  expiresAt: number
}

export type UnreadAdjustments = Map<string, UnreadAdjustment>

function dropExpired(adjustments: UnreadAdjustments, now: number): void {
  for (const [slug, adjustment] of adjustments) if (adjustment.expiresAt <= now) adjustments.delete(slug)
}

/** Changes the folder's unread count in place; returns its new count (0 when there is no such folder). */
export function adjustUnread(
  folders: SystemFolder[],
  adjustments: UnreadAdjustments,
  slug: string,
  delta: number,
  now: number,
): number {
  const folder = folders.find((entry) => entry.slug === slug)
  if (!folder) return 0
  folder.unread = Math.max(0, folder.unread + delta)
  dropExpired(adjustments, now)
  const previous = adjustments.get(slug)?.delta ?? 0
  adjustments.set(slug, { delta: previous + delta, expiresAt: now + UNREAD_ADJUSTMENT_MS })
  return folder.unread
}

/** The service's folder list with the recent local changes laid over it. */
export function withRecentAdjustments(
  folders: readonly SystemFolder[],
  adjustments: UnreadAdjustments,
  now: number,
): SystemFolder[] {
  dropExpired(adjustments, now)
  if (adjustments.size === 0) return folders.map((folder) => ({ ...folder }))
  return folders.map((folder) => {
    const adjustment = adjustments.get(folder.slug)
    return adjustment ? { ...folder, unread: Math.max(0, folder.unread + adjustment.delta) } : { ...folder }
  })
}

/** The list before the first count arrives: the system folders with zero counts. */
export function initialSystemFolders(): SystemFolder[] {
  return [
    ['Inbox', 'inbox'],
    ['Sent', 'sent'],
    ['Drafts', 'drafts'],
    ['Scheduled', 'scheduled'],
    ['Spam', 'spam'],
    ['Trash', 'trash'],
    ['Archive', 'archive'],
  ].map(([name, slug]) => ({ name: name as string, slug: slug as string, count: 0, unread: 0 }))
}
