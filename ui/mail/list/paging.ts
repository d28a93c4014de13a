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
  rows: number
  pageSize: number
  serverTotalCount: number | null | undefined
  hasMoreOnServer: boolean
}

function serverCount(value: number | null | undefined): number | null {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : null
}

/** Pages known to exist: held locally, reported by the service, plus one when the service has more. */
export function totalPageCount(input: PageCountInput): number {
  const local = localPageCount(input.rows, input.pageSize)
  const server = serverCount(input.serverTotalCount)
  let total = Math.max(1, Math.max(local, server === null ? local : Math.ceil(server / input.pageSize)))
  if (input.hasMoreOnServer) total = Math.max(total, local + 1)
  return total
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

/** The count in the toolbar: rows held in infinite mode, else the page's range of the total. */
export function countText(input: CountTextInput): CountText {
  const server = serverCount(input.serverTotalCount)
  if (input.rows === 0 || (!input.infiniteList && server === null)) return null
  if (input.infiniteList) return { kind: 'emails', count: grouped.format(input.rows) }
  const first = (input.page - 1) * input.pageSize + 1
  const last = Math.min(input.page * input.pageSize, input.rows)
  const total = Math.max(server ?? 0, input.rows)
  const more = input.hasMoreOnServer && total <= input.rows ? '+' : ''
  return { kind: 'range', start: grouped.format(first), end: grouped.format(last), total: `${grouped.format(total)}${more}` }
}
