/**
 * The order the table shows its rows in. Rows arrive newest first; any other
 * sort is applied to a copy, keys computed once per row, equal keys keeping
 * their incoming order.
 */
import type { ConversationRow } from '../conversations'
import { receivedTime } from '../conversations'
import type { TableSort } from './columnPreferences'

const SORT_PREFIXES = /^(?:\s*(?:re|fwd|fw|aw|wg|tr|sv|vs)\s*:\s*)+/i

/** The latest subject without its reply and forward markers, for sorting. */
export function subjectSortKey(subject: string): string {
  return subject.replace(SORT_PREFIXES, '').trim().toLowerCase()
}

export function isDefaultSort(sort: TableSort): boolean {
  return sort.col === 'date' && sort.dir === 'desc'
}

export function sortRows(
  rows: readonly ConversationRow[],
  sort: TableSort,
  correspondentOf: (row: ConversationRow) => string,
): ConversationRow[] {
  const keyed = rows.map((row, index) => ({
    row,
    index,
    key:
      sort.col === 'date'
        ? receivedTime(row.latest)
        : sort.col === 'subject'
          ? subjectSortKey(row.latest.subject)
          : correspondentOf(row).toLowerCase(),
  }))
  const sign = sort.dir === 'asc' ? 1 : -1
  keyed.sort((a, b) => {
    if (a.key < b.key) return -sign
    if (a.key > b.key) return sign
    return a.index - b.index
  })
  return keyed.map((entry) => entry.row)
}
