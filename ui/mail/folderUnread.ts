/**
 * The system folder list with its unread counts. A local read or unread
 * change is remembered for a few seconds, so that a folder count the service
 * worked out before the change does not undo it on screen.
 */
import type { SystemFolder } from './folderCounts'

export const UNREAD_ADJUSTMENT_MS = 8000

/** One local change of a folder's unread count, numbered in the order changes were made. */
export interface UnreadChange {
  delta: number
  revision: number
}

export interface UnreadAdjustment {
  changes: UnreadChange[]
  expiresAt: number
}

/**
 * The recent local changes per folder slug, and the number of the latest
 * change. A count pass notes that number before it asks the service, so that
 * its answer gets only the changes made after it asked laid over it: the
 * service's count already holds the earlier ones.
 */
export interface UnreadAdjustments {
  bySlug: Map<string, UnreadAdjustment>
  revision: number
}

export function createUnreadAdjustments(): UnreadAdjustments {
  return { bySlug: new Map(), revision: 0 }
}

function dropExpired(adjustments: UnreadAdjustments, now: number): void {
  for (const [slug, adjustment] of adjustments.bySlug) if (adjustment.expiresAt <= now) adjustments.bySlug.delete(slug)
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
  adjustments.revision += 1
  const changes = adjustments.bySlug.get(slug)?.changes ?? []
  changes.push({ delta, revision: adjustments.revision })
  adjustments.bySlug.set(slug, { changes, expiresAt: now + UNREAD_ADJUSTMENT_MS })
  return folder.unread
}

/**
 * The service's folder list with the recent local changes laid over it.
 * `askedAt` is the change number noted when the counts were asked for; only
 * later changes are added (all recent ones when it is not known).
 */
export function withRecentAdjustments(
  folders: readonly SystemFolder[],
  adjustments: UnreadAdjustments,
  now: number,
  askedAt = 0,
): SystemFolder[] {
  dropExpired(adjustments, now)
  return folders.map((folder) => {
    const changes = adjustments.bySlug.get(folder.slug)?.changes ?? []
    const delta = changes.reduce((sum, change) => (change.revision > askedAt ? sum + change.delta : sum), 0)
    return delta !== 0 ? { ...folder, unread: Math.max(0, folder.unread + delta) } : { ...folder }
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
