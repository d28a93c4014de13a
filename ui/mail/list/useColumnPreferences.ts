/**
 * The table's column preferences as reactive state: widths and order read
 * once when the list is created, the sort read again whenever the mailbox
 * changes; every change is written back at once.
 */
import { ref, watch, type Ref } from 'vue'
import {
  nextSort,
  parseColumnWidths,
  readColumnOrder,
  readColumnWidths,
  readSort,
  reorderColumns,
  writeColumnOrder,
  writeColumnWidths,
  writeSort,
  type ColumnWidths,
  type TableColumn,
  type TableSort,
} from './columnPreferences'

export interface ColumnPreferences {
  widths: Ref<ColumnWidths>
  order: Ref<TableColumn[]>
  sort: Ref<TableSort>
  /** Shows widths while a grip is dragged, without writing them yet. */
  previewWidths(widths: ColumnWidths): void
  saveWidths(widths?: ColumnWidths): void
  moveColumn(moved: TableColumn, target: TableColumn): void
  sortBy(column: TableColumn): void
}

export function useColumnPreferences(mailboxId: () => string | null | undefined): ColumnPreferences {
  const widths = ref<ColumnWidths>(readColumnWidths())
  const order = ref<TableColumn[]>(readColumnOrder())
  const sort = ref<TableSort>(readSort(mailboxId()))

  watch(mailboxId, (id) => {
    sort.value = readSort(id)
  })

  return {
    widths,
    order,
    sort,
    previewWidths(next) {
      widths.value = parseColumnWidths(next)
    },
    saveWidths(next) {
      if (next) widths.value = parseColumnWidths(next)
      writeColumnWidths(widths.value)
    },
    moveColumn(moved, target) {
      if (moved === target) return
      order.value = reorderColumns(order.value, moved, target)
      writeColumnOrder(order.value)
    },
    sortBy(column) {
      sort.value = nextSort(sort.value, column)
      writeSort(mailboxId(), sort.value)
    },
  }
}
