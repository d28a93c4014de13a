/**
 * Texts of the mail screen's frame that the shared catalogue does not hold
 * (reading pane, account tree and menus, phone bars, tool panels), in English
 * and German. Texts the catalogue has (folders.*, tools.*, native.*, list.*)
 * come from it.
 */
import { useI18n } from 'vue-i18n'
import { localText, type LocalTextTables } from '@/shell/localTexts'
import { currentLocale } from '@/shell/i18n'

const en = {
  selectConversation: 'Select a conversation to read',
  dragToResize: 'Drag to resize',
  accounts: 'Accounts',
  accountsAndFolders: 'Accounts and folders',
  accountMenu: 'Account menu',
  signOut: 'Sign out',
  signOutAddress: 'Sign out {address}',
  signOutAllAccounts: 'Sign out all accounts',
  signOutOfAllAccounts: 'Sign out of all accounts',
  addAnotherAccount: 'Add another account',
  searchMail: 'Search mail',
  unreadCount: '{count} unread',
  expand: 'Expand {address}',
  collapse: 'Collapse {address}',
  cancel: 'Cancel',
  restore: 'Restore',
  deleteForever: 'Delete forever',
  forever: 'Forever',
  notSpam: 'Not spam',
  archive: 'Archive',
  delete: 'Delete',
  trash: 'Trash',
  markRead: 'Mark as read',
  read: 'Read',
  markUnread: 'Mark as unread',
  unread: 'Unread',
  star: 'Star',
  moveTo: 'Move to',
  move: 'Move',
  label: 'Label',
  reportSpam: 'Report spam',
  spam: 'Spam',
  selectAll: 'Select all',
  all: 'All',
  selected: '{count} selected',
  noFolderToMoveTo: 'No other folder to move to',
  toolUnavailable: '{tool} is not available in this version of Quorvel Mail yet.',
  backToMail: 'Back to mail',
  close: 'Close',
  mailContent: 'Messages',
  unsnooze: 'Unsnooze',
} as const

export type MailTextKey = keyof typeof en

const de: Record<MailTextKey, string> = {
  selectConversation: 'Wähle eine Unterhaltung zum Lesen aus',
  dragToResize: 'Ziehen, um die Größe zu ändern',
  accounts: 'Konten',
  accountsAndFolders: 'Konten und Ordner',
  accountMenu: 'Kontomenü',
  signOut: 'Abmelden',
  signOutAddress: '{address} abmelden',
  signOutAllAccounts: 'Alle Konten abmelden',
  signOutOfAllAccounts: 'Von allen Konten abmelden',
  addAnotherAccount: 'Weiteres Konto hinzufügen',
  searchMail: 'E-Mails durchsuchen',
  unreadCount: '{count} ungelesen',
  expand: '{address} aufklappen',
  collapse: '{address} zuklappen',
  cancel: 'Abbrechen',
  restore: 'Wiederherstellen',
  deleteForever: 'Endgültig löschen',
  forever: 'Endgültig',
  notSpam: 'Kein Spam',
  archive: 'Archivieren',
  delete: 'Löschen',
  trash: 'Papierkorb',
  markRead: 'Als gelesen markieren',
  read: 'Gelesen',
  markUnread: 'Als ungelesen markieren',
  unread: 'Ungelesen',
  star: 'Markieren',
  moveTo: 'Verschieben nach',
  move: 'Verschieben',
  label: 'Label',
  reportSpam: 'Als Spam melden',
  spam: 'Spam',
  selectAll: 'Alle auswählen',
  all: 'Alle',
  selected: '{count} ausgewählt',
  noFolderToMoveTo: 'Kein anderer Ordner verfügbar',
  toolUnavailable: '{tool} ist in dieser Version von Quorvel Mail noch nicht verfügbar.',
  backToMail: 'Zurück zu den E-Mails',
  close: 'Schließen',
  mailContent: 'Nachrichten',
  unsnooze: 'Zurückstellen aufheben',
}

export const mailTexts: LocalTextTables<MailTextKey> = { en, de }

/** A mail frame text in the active language, for code outside components. */
export function mailText(key: MailTextKey, values?: Record<string, unknown>): string {
  return localText(mailTexts, currentLocale(), key, values)
}

/** The catalogue's `t`, plus `mt` for the mail frame's own texts in the active language. */
export function useMailTexts() {
  const { t, te, locale } = useI18n()
  function mt(key: MailTextKey, values?: Record<string, unknown>): string {
    return localText(mailTexts, locale.value, key, values)
  }
  return { t, te, mt, locale }
}
