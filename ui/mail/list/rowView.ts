/**
 * Everything a row draws, worked out once per row in view so the row
 * components stay plain templates.
 */
import type { ConversationRow } from '../conversations'
import { avatarFor, type Avatar } from './avatar'
import { rowDateText, rowDateTitle } from './dateText'
import { rowStarValue } from './starVariants'
import { trashCountdown, type TrashCountdown } from './trashCountdown'

export type ListMode = 'table' | 'cards' | 'standard'
export type Density = 'default' | 'comfortable' | 'compact'

export interface RowLabel {
  slug: string
  name: string
  color: string
}

export interface RowView {
  /** The latest message's identifier: what selection, drags and actions use. */
  id: string
  row: ConversationRow
  correspondent: string
  subject: string
  preview: string
  date: string
  dateTitle: string
  unread: boolean
  selected: boolean
  open: boolean
  /** Members shown as a count (conversation view on and more than one). */
  count: number
  /** "Draft" replaces the correspondent (Drafts) or follows it (a conversation with a draft). */
  draft: 'replace' | 'suffix' | null
  star: string | null
  important: boolean
  hasAttachments: boolean
  trash: TrashCountdown | null
  labels: RowLabel[]
  avatar: Avatar
}

export interface RowViewContext {
  threadingEnabled: boolean
  activeFolder: string
  selected: ReadonlySet<string>
  openThreadId: string | null | undefined
  now: Date
  correspondentOf(row: ConversationRow): string
  labelOf(slug: string): RowLabel | undefined
}

export function buildRowView(row: ConversationRow, context: RowViewContext): RowView {
  const latest = row.latest
  const correspondent = context.correspondentOf(row)
  let draft: RowView['draft'] = null
  if (context.activeFolder === 'drafts') draft = row.count <= 1 ? 'replace' : null
  // A conversation without a correspondent to follow (a Sent draft with no recipient yet) reads "Draft".
  else if (row.hasDraft) draft = correspondent ? 'suffix' : 'replace'
  const open = Boolean(context.openThreadId) && row.messages.some((message) => message._id === context.openThreadId)
  const labels: RowLabel[] = []
  for (const slug of latest.labelSlugs ?? []) {
    const label = context.labelOf(slug)
    if (label) labels.push(label)
  }
  return {
    id: latest._id,
    row,
    correspondent,
    subject: latest.subject.trim(),
    preview: latest.preview,
    date: rowDateText(latest.receivedAt, context.now),
    dateTitle: rowDateTitle(latest.receivedAt),
    unread: row.hasUnread,
    selected: context.selected.has(latest._id),
    open,
    count: context.threadingEnabled && row.count > 1 ? row.count : 0,
    draft,
    star: rowStarValue(latest.starVariant, row.hasStarred),
    important: Boolean(latest.isImportant),
    hasAttachments: row.hasAttachments,
    trash: context.activeFolder === 'trash' ? trashCountdown(latest.trashedAt, Math.floor(context.now.getTime() / 1000)) : null,
    labels,
    avatar: avatarFor(correspondent),
  }
}

/** Fixed row heights, so the virtual list can place any row without measuring. */
export function rowHeight(mode: ListMode, density: Density, narrow: boolean): number {
  if (narrow) return density === 'compact' ? 72 : density === 'comfortable' ? 88 : 80
  if (mode === 'table') return density === 'compact' ? 28 : density === 'comfortable' ? 40 : 32
  if (mode === 'cards') return density === 'compact' ? 68 : density === 'comfortable' ? 88 : 76
  return density === 'compact' ? 36 : density === 'comfortable' ? 56 : 48
}

export function densityOf(setting: unknown): Density {
  return setting === 'compact' || setting === 'comfortable' ? setting : 'default'
}

export function listModeFor(layout: string): ListMode {
  if (layout === 'classic' || layout === 'native') return 'table'
  if (layout === 'modern') return 'cards'
  return 'standard'
}
