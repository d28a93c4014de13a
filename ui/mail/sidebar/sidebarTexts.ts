/**
 * Texts of the folder sidebar, the account rail and the phone tab bar that
 * the shared catalogue does not hold, in English and German. Everything the
 * catalogue has (folders.*, labels.*, sidebar.*, tools.*, bottomNav.*,
 * confirm.*) comes from it.
 */
import { useI18n } from 'vue-i18n'
import { localText, type LocalTextTables } from '@/shell/localTexts'

const en = {
  folders: 'Folders',
  more: 'More',
  less: 'Less',
  newLabelName: 'New label name',
  foldSection: 'Fold {name}',
  unfoldSection: 'Unfold {name}',
  rowActions: 'Actions for {name}',
  labelColors: 'Colors for {name}',
  renameFolderField: 'New name for {name}',
  renameLabelField: 'New name for label {name}',
  mailFolders: 'Mail folders',
  toolsHeading: 'Tools',
  storageLine: '{used} of {total}',
  storageMeter: 'Storage used: {percent} %',
  savingEmails: 'Saving emails… {done} of {total}',
  allEmailsSaved: 'All emails saved on this device ({done})',
  closeFolders: 'Close folders',
  toggleSidebar: 'Toggle sidebar',
  accountsRail: 'Accounts and tools',
  switchTo: 'Switch to {name}',
  inboxUnread: 'Inbox unread',
  storage: 'Storage',
  signOut: 'Sign out',
  addAnotherAccount: 'Add another account',
  calendarHint: 'Your schedule, events, and meeting invites.',
  contactsHint: 'Your address book — people, groups, and recent senders.',
  settingsHint: 'Preferences, signatures, rules, and more.',
  signOutAll: 'Sign out all accounts',
  signOutAllHint: 'Removes every signed-in account from this device.',
  unreadBadge: '{count} unread',
  tabBar: 'Sections',
} as const

export type SidebarTextKey = keyof typeof en

const de: Record<SidebarTextKey, string> = {
  folders: 'Ordner',
  more: 'Mehr',
  less: 'Weniger',
  newLabelName: 'Name des neuen Labels',
  foldSection: '{name} zuklappen',
  unfoldSection: '{name} aufklappen',
  rowActions: 'Aktionen für {name}',
  labelColors: 'Farben für {name}',
  renameFolderField: 'Neuer Name für {name}',
  renameLabelField: 'Neuer Name für das Label {name}',
  mailFolders: 'E-Mail-Ordner',
  toolsHeading: 'Werkzeuge',
  storageLine: '{used} von {total}',
  storageMeter: 'Belegter Speicher: {percent} %',
  savingEmails: 'E-Mails werden gespeichert… {done} von {total}',
  allEmailsSaved: 'Alle E-Mails auf diesem Gerät gespeichert ({done})',
  closeFolders: 'Ordner schließen',
  toggleSidebar: 'Seitenleiste ein- oder ausblenden',
  accountsRail: 'Konten und Werkzeuge',
  switchTo: 'Zu {name} wechseln',
  inboxUnread: 'Ungelesen im Posteingang',
  storage: 'Speicher',
  signOut: 'Abmelden',
  addAnotherAccount: 'Weiteres Konto hinzufügen',
  calendarHint: 'Dein Zeitplan, Termine und Besprechungseinladungen.',
  contactsHint: 'Dein Adressbuch – Personen, Gruppen und letzte Absender.',
  settingsHint: 'Einstellungen, Signaturen, Regeln und mehr.',
  signOutAll: 'Alle Konten abmelden',
  signOutAllHint: 'Entfernt alle angemeldeten Konten von diesem Gerät.',
  unreadBadge: '{count} ungelesen',
  tabBar: 'Bereiche',
}

export const sidebarTexts: LocalTextTables<SidebarTextKey> = { en, de }

/** The catalogue's `t` and `te`, plus `st` for the sidebar's own texts in the active language. */
export function useSidebarTexts() {
  const { t, te, locale } = useI18n()
  function st(key: SidebarTextKey, values?: Record<string, unknown>): string {
    return localText(sidebarTexts, locale.value, key, values)
  }
  /** A catalogue text when the catalogue has the key, else the given fallback. */
  function textOr(key: string, fallback: string): string {
    return te(key) ? t(key) : fallback
  }
  return { t, te, st, textOr, locale }
}
