/**
 * The keyboard help's table: four sections of keys and what they do, in
 * English and German, and how a keys text is drawn as key caps.
 */
import { useI18n } from 'vue-i18n'
import { localText, type LocalTextTables } from '@/shell/localTexts'

const en = {
  jumping: 'Jumping',
  threadlist: 'Threadlist',
  application: 'Application',
  actions: 'Actions',
  goInbox: 'Go to Inbox',
  goStarred: 'Go to Starred',
  goSent: 'Go to Sent',
  goDrafts: 'Go to Drafts',
  goArchive: 'Go to Archive',
  select: 'Select conversation',
  star: 'Toggle star / rotate superstars',
  newer: 'Move to newer conversation',
  older: 'Move to older conversation',
  open: 'Open conversation',
  compose: 'Compose',
  search: 'Search mail',
  help: 'Open keyboard shortcuts help',
  archive: 'Archive',
  delete: 'Delete',
  spam: 'Report spam',
  mute: 'Mute conversation',
  reply: 'Reply',
  replyAll: 'Reply all',
  forward: 'Forward',
  label: 'Label',
  moveTo: 'Move to',
  snooze: 'Snooze',
  important: 'Mark important',
  notImportant: 'Mark not important',
  markRead: 'Mark as read',
  markUnread: 'Mark as unread',
  undo: 'Undo last action',
  then: 'then',
  or: 'or',
  offTitle: 'Keyboard shortcuts are off',
  offText: 'Turn them on to drive your mail from the keyboard.',
  turnOn: 'Turn on',
}

export type ShortcutHelpKey = keyof typeof en

const de: Record<ShortcutHelpKey, string> = {
  jumping: 'Springen',
  threadlist: 'Konversationsliste',
  application: 'Anwendung',
  actions: 'Aktionen',
  goInbox: 'Zum Posteingang',
  goStarred: 'Zu „Markiert“',
  goSent: 'Zu „Gesendet“',
  goDrafts: 'Zu „Entwürfe“',
  goArchive: 'Zum Archiv',
  select: 'Konversation auswählen',
  star: 'Stern setzen / Sterne durchschalten',
  newer: 'Zur neueren Konversation',
  older: 'Zur älteren Konversation',
  open: 'Konversation öffnen',
  compose: 'Verfassen',
  search: 'E-Mails durchsuchen',
  help: 'Hilfe zu Tastenkürzeln öffnen',
  archive: 'Archivieren',
  delete: 'Löschen',
  spam: 'Als Spam melden',
  mute: 'Konversation stummschalten',
  reply: 'Antworten',
  replyAll: 'Allen antworten',
  forward: 'Weiterleiten',
  label: 'Label',
  moveTo: 'Verschieben nach',
  snooze: 'Zurückstellen',
  important: 'Als wichtig markieren',
  notImportant: 'Als nicht wichtig markieren',
  markRead: 'Als gelesen markieren',
  markUnread: 'Als ungelesen markieren',
  undo: 'Letzte Aktion rückgängig machen',
  then: 'dann',
  or: 'oder',
  offTitle: 'Tastenkürzel sind ausgeschaltet',
  offText: 'Schalte sie ein, um deine E-Mails mit der Tastatur zu bedienen.',
  turnOn: 'Einschalten',
}

export const shortcutHelpTexts: LocalTextTables<ShortcutHelpKey> = { en, de }

export interface HelpRow {
  keys: string
  description: ShortcutHelpKey
}

export interface HelpSection {
  title: ShortcutHelpKey
  rows: readonly HelpRow[]
}

export const HELP_SECTIONS: readonly HelpSection[] = [
  {
    title: 'jumping',
    rows: [
      { keys: 'g then i', description: 'goInbox' },
      { keys: 'g then s', description: 'goStarred' },
      { keys: 'g then t', description: 'goSent' },
      { keys: 'g then d', description: 'goDrafts' },
      { keys: 'g then a', description: 'goArchive' },
    ],
  },
  {
    title: 'threadlist',
    rows: [
      { keys: 'x', description: 'select' },
      { keys: 's', description: 'star' },
      { keys: 'k', description: 'newer' },
      { keys: 'j', description: 'older' },
      { keys: 'o or Enter', description: 'open' },
    ],
  },
  {
    title: 'application',
    rows: [
      { keys: 'c', description: 'compose' },
      { keys: '/', description: 'search' },
      { keys: '?', description: 'help' },
    ],
  },
  {
    title: 'actions',
    rows: [
      { keys: 'e', description: 'archive' },
      { keys: '#', description: 'delete' },
      { keys: '!', description: 'spam' },
      { keys: 'm', description: 'mute' },
      { keys: 'r', description: 'reply' },
      { keys: 'a', description: 'replyAll' },
      { keys: 'f', description: 'forward' },
      { keys: 'l', description: 'label' },
      { keys: 'v', description: 'moveTo' },
      { keys: 'b', description: 'snooze' },
      { keys: '+ or =', description: 'important' },
      { keys: '-', description: 'notImportant' },
      { keys: 'Shift+i', description: 'markRead' },
      { keys: 'Shift+u', description: 'markUnread' },
      { keys: 'z', description: 'undo' },
    ],
  },
]

export type KeyPart = { cap: string } | { joiner: 'then' | 'or' }

/** "g then i" is drawn as two caps with "then" between them; "o or Enter" likewise with "or". */
export function keyParts(keys: string): KeyPart[] {
  const parts: KeyPart[] = []
  for (const piece of keys.split(/ (then|or) /)) {
    if (piece === 'then' || piece === 'or') parts.push({ joiner: piece })
    else if (piece) parts.push({ cap: piece })
  }
  return parts
}

export function useShortcutHelpTexts() {
  const { t, locale } = useI18n()
  return { t, ht: (key: ShortcutHelpKey) => localText(shortcutHelpTexts, locale.value, key) }
}
