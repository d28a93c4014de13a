/** Page arithmetic of the message list. */

export const PAGE_SIZES = [25, 50, 100] as const
const DEFAULT_PAGE_SIZE = 50

export function pageSizeOf(setting: unknown): number {
  return (PAGE_SIZES as readonly unknown[]).includes(setting) ? (setting as number) : DEFAULT_PAGE_SIZE
}

export function localPageCount(rows: number, pageSize: number): number {
  return Math.max(1, Math.ceil(rows / pageSize))
}

export interface PageCountInput {
  /** Conversation rows held. */
  rows: number
  /** Messages behind those rows; equal to `rows` when no two messages share a row. */
  messages: number
  pageSize: number
  /** The service's message count of the folder; left out while searching. */
  serverTotalCount: number | null | undefined
  hasMoreOnServer: boolean
}

function serverCount(value: number | null | undefined): number | null {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : null
}

/**
 * The total the pager counts in rows. The service counts messages, which
 * only says how many rows exist while every row is one message and more of
 * them wait on the service; once everything is held the rows are the total.
 */
function rowTotal(input: PageCountInput): number {
  const server = serverCount(input.serverTotalCount)
  if (!input.hasMoreOnServer || server === null || input.messages !== input.rows) return input.rows
  return Math.max(server, input.rows)
}

/** Pages known to exist: those held, those the service's count promises, and one more while it has more. */
export function totalPageCount(input: PageCountInput): number {
  const local = localPageCount(input.rows, input.pageSize)
  if (!input.hasMoreOnServer) return local
  return Math.max(local + 1, Math.ceil(rowTotal(input) / input.pageSize))
}

const grouped = new Intl.NumberFormat('en-US')

export interface CountTextInput extends PageCountInput {
  page: number
  infiniteList: boolean
}

export type CountText =
  | { kind: 'emails'; count: string }
  | { kind: 'range'; start: string; end: string; total: string }
  | null

/** The count in the toolbar: rows held in infinite mode, else the page's range of the rows' total. */
export function countText(input: CountTextInput): CountText {
  if (input.rows === 0) return null
  if (input.infiniteList) return { kind: 'emails', count: grouped.format(input.rows) }
  const first = (input.page - 1) * input.pageSize + 1
  const last = Math.min(input.page * input.pageSize, input.rows)
  const total = rowTotal(input)
  const more = input.hasMoreOnServer && total <= input.rows ? '+' : ''
  return { kind: 'range', start: grouped.format(first), end: grouped.format(last), total: `${grouped.format(total)}${more}` }
}
