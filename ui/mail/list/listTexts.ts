/**
 * Texts of the message list that the shared catalogue does not hold, in
 * English and German. Everything the catalogue has (list.*, messageList.*,
 * empty.*, classic.*, search.*, snooze.*, labelPicker.*) comes from it.
 */
import { useI18n } from 'vue-i18n'
import { localText, type LocalTextTables } from '@/shell/localTexts'

const en = {
  messages: 'Messages',
  listToolbar: 'Message list',
  deletingSoon: 'Deleting soon',
  oneDayLeft: '1 day left',
  moveOne: 'Move 1 conversation',
  moveMany: 'Move {count} conversations',
  star: 'Star',
  clearStar: 'Clear',
  starPalette: 'Star styles',
  important: 'Important',
  importantTitle: 'Quorvel thinks this message is important',
  trash: 'Trash',
  deleteForever: 'Delete forever',
  markReadShort: 'Mark read',
  markUnreadShort: 'Mark unread',
  restore: 'Restore',
  notSpam: 'Not spam',
  snooze: 'Snooze',
  label: 'Label',
  archive: 'Archive',
  autoDeleted: 'Auto-deleted after 30 days',
  filter: 'Filter:',
  clearAll: 'Clear all',
  remove: 'Remove',
  selectConversation: 'Select conversation',
  sortBy: 'Sort by {column}',
  resizeColumn: 'Resize column',
  attachment: 'Attachment',
  unread: 'Unread',
  cancel: 'Cancel',
  pullToRefresh: 'Pull to refresh',
  refreshing: 'Refreshing…',
  actions: 'Actions',
  empty: 'Empty',
  unsnooze: 'Unsnooze',
  pickFuture: 'Pick a time in the future',
} as const

export type ListTextKey = keyof typeof en

const de: Record<ListTextKey, string> = {
  messages: 'Nachrichten',
  listToolbar: 'Nachrichtenliste',
  deletingSoon: 'Wird bald gelöscht',
  oneDayLeft: 'Noch 1 Tag',
  moveOne: '1 Unterhaltung verschieben',
  moveMany: '{count} Unterhaltungen verschieben',
  star: 'Markieren',
  clearStar: 'Entfernen',
  starPalette: 'Markierungsstile',
  important: 'Wichtig',
  importantTitle: 'Quorvel hält diese Nachricht für wichtig',
  trash: 'Papierkorb',
  deleteForever: 'Endgültig löschen',
  markReadShort: 'Gelesen',
  markUnreadShort: 'Ungelesen',
  restore: 'Wiederherstellen',
  notSpam: 'Kein Spam',
  snooze: 'Zurückstellen',
  label: 'Label',
  archive: 'Archivieren',
  autoDeleted: 'Nach 30 Tagen automatisch gelöscht',
  filter: 'Filter:',
  clearAll: 'Alle entfernen',
  remove: 'Entfernen',
  selectConversation: 'Unterhaltung auswählen',
  sortBy: 'Nach {column} sortieren',
  resizeColumn: 'Spaltenbreite ändern',
  attachment: 'Anhang',
  unread: 'Ungelesen',
  cancel: 'Abbrechen',
  pullToRefresh: 'Zum Aktualisieren ziehen',
  refreshing: 'Wird aktualisiert…',
  actions: 'Aktionen',
  empty: 'Leeren',
  unsnooze: 'Zurückstellen aufheben',
  pickFuture: 'Wähle einen Zeitpunkt in der Zukunft',
}

export const listTexts: LocalTextTables<ListTextKey> = { en, de }

/** The catalogue's `t`, plus `lt` for the list's own texts in the active language. */
export function useListTexts() {
  const { t, locale } = useI18n()
  function lt(key: ListTextKey, values?: Record<string, unknown>): string {
    return localText(listTexts, locale.value, key, values)
  }
  return { t, lt, locale }
}
