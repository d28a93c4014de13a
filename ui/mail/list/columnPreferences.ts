/**
 * The table's stored column preferences: widths, order and sort. Stored
 * values are validated on every read; anything that does not fit falls back
 * to the default so a damaged entry never breaks the table.
 */
import { readJson, writeJson } from '@/shell/storage'

export const TABLE_COLUMNS = ['subject', 'correspondents', 'date'] as const
export type TableColumn = (typeof TABLE_COLUMNS)[number]
export type ResizableColumn = Exclude<TableColumn, 'subject'>
export type SortDirection = 'asc' | 'desc'

export interface ColumnWidths {
  correspondents: number
  date: number
}

export interface TableSort {
  col: TableColumn
  dir: SortDirection
}

export const COLUMN_WIDTHS_KEY = 'quorvel.classicColumns'
export const COLUMN_ORDER_KEY = 'quorvel.classicColumns.order'
export const SORT_KEY_PREFIX = 'quorvel.classicSort.'

export const WIDTH_LIMITS: Readonly<Record<ResizableColumn, { min: number; max: number; initial: number }>> = {
  correspondents: { min: 96, max: 640, initial: 272 },
  date: { min: 80, max: 240, initial: 120 },
}

/** The subject column takes what is left, but never less than this. */
export const SUBJECT_MIN_WIDTH = 240
/** The attachment column in front of the three data columns. */
export const ATTACHMENT_COLUMN_WIDTH = 16

/** Drag data type of a header being moved to another place. */
export const COLUMN_DRAG_TYPE = 'application/x-quorvel-column'

export const DEFAULT_ORDER: readonly TableColumn[] = TABLE_COLUMNS
export const DEFAULT_SORT: Readonly<TableSort> = { col: 'date', dir: 'desc' }

export function isTableColumn(value: unknown): value is TableColumn {
  return value === 'subject' || value === 'correspondents' || value === 'date'
}

/** A width rounded and held within the column's limits; non-numbers give the default. */
export function clampWidth(column: ResizableColumn, width: unknown): number {
  const limits = WIDTH_LIMITS[column]
  if (typeof width !== 'number' || !Number.isFinite(width)) return limits.initial
  return Math.min(limits.max, Math.max(limits.min, Math.round(width)))
}

export function sortStorageKey(mailboxId: string | null | undefined): string {
  return SORT_KEY_PREFIX + (mailboxId || 'default')
}

export function parseColumnWidths(value: unknown): ColumnWidths {
  const record = value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {}
  return { correspondents: clampWidth('correspondents', record.correspondents), date: clampWidth('date', record.date) }
}

/** Exactly the three columns, each once; anything else is the default order. */
export function parseColumnOrder(value: unknown): TableColumn[] {
  if (!Array.isArray(value) || value.length !== TABLE_COLUMNS.length) return [...DEFAULT_ORDER]
  if (!value.every(isTableColumn) || new Set(value).size !== TABLE_COLUMNS.length) return [...DEFAULT_ORDER]
  return [...value]
}

export function parseSort(value: unknown): TableSort {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return { ...DEFAULT_SORT }
  const { col, dir } = value as Record<string, unknown>
  if (!isTableColumn(col) || (dir !== 'asc' && dir !== 'desc')) return { ...DEFAULT_SORT }
  return { col, dir }
}

export function readColumnWidths(): ColumnWidths {
  return parseColumnWidths(readJson<unknown>(COLUMN_WIDTHS_KEY, null))
}

export function readColumnOrder(): TableColumn[] {
  return parseColumnOrder(readJson<unknown>(COLUMN_ORDER_KEY, null))
}

export function readSort(mailboxId: string | null | undefined): TableSort {
  return parseSort(readJson<unknown>(sortStorageKey(mailboxId), null))
}

export function writeColumnWidths(widths: ColumnWidths): void {
  writeJson(COLUMN_WIDTHS_KEY, parseColumnWidths(widths))
}

export function writeColumnOrder(order: readonly TableColumn[]): void {
  writeJson(COLUMN_ORDER_KEY, parseColumnOrder(order))
}

export function writeSort(mailboxId: string | null | undefined, sort: TableSort): void {
  writeJson(sortStorageKey(mailboxId), parseSort(sort))
}

/** Dropping `moved` on `target`: take it out and put it in front of the target. */
export function reorderColumns(order: readonly TableColumn[], moved: TableColumn, target: TableColumn): TableColumn[] {
  if (moved === target || !order.includes(moved) || !order.includes(target)) return [...order]
  const rest = order.filter((column) => column !== moved)
  rest.splice(rest.indexOf(target), 0, moved)
  return rest
}

/** Clicking a header: the sorted column flips, another column starts in its natural direction. */
export function nextSort(current: TableSort, column: TableColumn): TableSort {
  if (current.col === column) return { col: column, dir: current.dir === 'asc' ? 'desc' : 'asc' }
  return { col: column, dir: column === 'date' ? 'desc' : 'asc' }
}

/**
 * Which column the grip of the header at `position` resizes: the column at
 * that position, else its left neighbour; the subject column never has a
 * stored width.
 */
export function resizeTarget(order: readonly TableColumn[], position: number): ResizableColumn | null {
  const at = order[position]
  if (at && at !== 'subject') return at
  const before = order[position - 1]
  if (position > 0 && before && before !== 'subject') return before
  return null
}

/**
 * Width of the resized column after the pointer moved by `dx`: a column that
 * sits where the grip is grows to the left, its left neighbour to the right.
 */
export function resizedWidth(
  column: ResizableColumn,
  startWidth: number,
  dx: number,
  gripAtColumn: boolean,
): number {
  return clampWidth(column, gripAtColumn ? startWidth - dx : startWidth + dx)
}

/** Below this share of a narrow list the subject gives way too, so all columns stay in view. */
const SUBJECT_MIN_SHARE = 35

/**
 * The grid template of the data columns: attachment column, then the three in
 * order. Correspondents and date keep their chosen width while there is room
 * and give way down to their minimum when the list is narrow (a reading pane
 * beside it), so the date column shrinks with an ellipsis instead of being cut
 * off at the row's edge.
 */
export function columnTemplate(order: readonly TableColumn[], widths: ColumnWidths): string {
  const tracks = order.map((column) =>
    column === 'subject'
      ? `minmax(min(${SUBJECT_MIN_WIDTH}px, ${SUBJECT_MIN_SHARE}%), 1fr)`
      : `minmax(${Math.min(WIDTH_LIMITS[column].min, widths[column])}px, ${widths[column]}px)`,
  )
  return [`${ATTACHMENT_COLUMN_WIDTH}px`, ...tracks].join(' ')
}
