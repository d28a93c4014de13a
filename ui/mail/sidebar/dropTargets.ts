/**
 * Which sidebar folders take conversations dragged from the message list,
 * and the identifiers a drop carries. Drafts and Scheduled never take mail;
 * every folder of the user's own does.
 */
import { THREAD_DRAG_TYPE } from '../threadDrag'

const DROP_SYSTEM_SLUGS: ReadonlySet<string> = new Set(['inbox', 'sent', 'archive', 'trash', 'spam', 'junk'])

export function acceptsDrop(slug: string, systemSlugs: readonly string[]): boolean {
  return DROP_SYSTEM_SLUGS.has(slug) || !systemSlugs.includes(slug)
}

/**
 * The message identifiers of a drop: the text entries of the JSON list under
 * the thread type. Anything else is no list at all, so a drop of foreign or
 * damaged data moves nothing.
 */
export function droppedIds(transfer: Pick<DataTransfer, 'getData'> | null | undefined): string[] {
  let data: string
  try {
    data = transfer?.getData(THREAD_DRAG_TYPE) ?? ''
  } catch {
    return []
  }
  if (!data) return []
  let parsed: unknown
  try {
    parsed = JSON.parse(data)
  } catch {
    return []
  }
  if (!Array.isArray(parsed)) return []
  return parsed.filter((entry): entry is string => typeof entry === 'string' && entry !== '')
}
