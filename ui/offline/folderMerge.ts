/**
 * What a folder holds locally once a first page has been reconciled into it,
 * worked out from the folder as read before the write, so that a list of the
 * whole folder does not need a second read of it. Mirrors the reconcile rule of
 * the sync engine: the newest N local records that the page lacks are gone,
 * every message of the page replaces its local record, the rest stays.
 */
import type { MessageSummary } from '@/api/types'
import { compareOrder, orderPosition } from './orderedReads'

function positionIn(slug: string, message: MessageSummary) {
  return orderPosition({ folder: slug, receivedAt: message.receivedAt, id: message._id })
}

/**
 * `localNewestFirst` is the whole local folder newest first (as the ordered
 * reads give it), `page` the service's first page. The result is in the same
 * newest-first order, with the page's records where both have one.
 */
export function mergeFirstPage(
  slug: string,
  localNewestFirst: readonly MessageSummary[],
  page: readonly MessageSummary[],
): MessageSummary[] {
  if (page.length === 0) return [...localNewestFirst]
  const fromPage = new Map(page.map((message) => [message._id, message]))
  const gone = new Set(
    localNewestFirst
      .slice(0, page.length)
      .map((message) => message._id)
      .filter((id) => !fromPage.has(id)),
  )
  const kept = localNewestFirst.filter((message) => !gone.has(message._id) && !fromPage.has(message._id))
  const arrived = [...fromPage.values()]
    .map((message) => ({ message, position: positionIn(slug, message) }))
    .sort((a, b) => compareOrder(a.position, b.position))

  const merged: MessageSummary[] = []
  let next = 0
  for (const message of kept) {
    const position = positionIn(slug, message)
    for (let entry = arrived[next]; entry && compareOrder(entry.position, position) < 0; entry = arrived[next]) {
      merged.push(entry.message)
      next += 1
    }
    merged.push(message)
  }
  for (const entry of arrived.slice(next)) merged.push(entry.message)
  return merged
}
