/**
 * The words of the notices that end message actions, in the active language:
 * the success title of each action (from the catalogue's toast texts), how
 * messages that failed are described, the title when nothing went through,
 * and the counts. One table for row, selection and conversation actions.
 */
import { currentLocale, i18n, translate } from '@/shell/i18n'
import { localText, type LocalTextTables } from '@/shell/localTexts'

export type ActionKind =
  | 'delete'
  | 'archive'
  | 'spam'
  | 'not-spam'
  | 'unarchive'
  | 'restore'
  | 'read'
  | 'unread'
  | 'snooze'
  | 'unsnooze'

/** Catalogue keys of the success titles the catalogue holds. */
const DONE_KEYS: Partial<Record<ActionKind, string>> = {
  delete: 'toasts.deleted',
  archive: 'toasts.archived',
  spam: 'toasts.markedSpam',
  'not-spam': 'toasts.movedToInbox',
  unarchive: 'toasts.movedToInbox',
  restore: 'toasts.restored',
  read: 'toasts.markedRead',
  unread: 'toasts.markedUnread',
  snooze: 'toasts.snoozedTitle',
}

const en = {
  'done.unsnooze': 'Unsnoozed',
  'participle.delete': 'deleted',
  'participle.archive': 'archived',
  'participle.spam': 'marked as spam',
  'participle.not-spam': 'moved',
  'participle.unarchive': 'moved',
  'participle.restore': 'restored',
  'participle.read': 'marked as read',
  'participle.unread': 'marked as unread',
  'participle.snooze': 'snoozed',
  'participle.unsnooze': 'unsnoozed',
  'failed.delete': "Couldn't delete",
  'failed.archive': "Couldn't archive",
  'failed.spam': "Couldn't mark as spam",
  'failed.not-spam': "Couldn't move",
  'failed.unarchive': "Couldn't move",
  'failed.restore': "Couldn't restore",
  'failed.read': "Couldn't mark as read",
  'failed.unread': "Couldn't mark as unread",
  'failed.snooze': "Couldn't snooze",
  'failed.unsnooze': "Couldn't unsnooze",
  partialTitle: '{done} {succeeded} of {total}',
  partialText: "{failed} couldn't be {participle} — please try again",
  emailOne: '{count} email',
  emailMany: '{count} emails',
  movedToTrash: 'Moved to Trash',
  permanentlyDeleted: 'Permanently deleted',
  undo: 'Undo',
  undoFailed: 'Undo failed',
  backInInbox: 'Back in Inbox',
  emailsBackInInbox: '{emails} back in Inbox',
  conversationOne: '{count} conversation',
  conversationMany: '{count} conversations',
  movedTo: 'Moved to {folder}',
  moved: 'Moved',
  pleaseTryAgain: 'Please try again',
  emptied: '{folder} emptied',
  emptyFailed: "Couldn't empty {folder}",
  deletedSomeOf: 'Deleted {succeeded} of {total}',
  emptyAgain: 'Empty {folder} again to delete the rest',
  permanentlyDeletedCount: '{emails} permanently deleted',
  snoozeFailed: 'Snooze failed',
  couldNotSnooze: 'Could not snooze message',
  untilBroughtBack: 'Until you bring it back',
  starFailed: "Couldn't update star",
  labelsFailed: "Couldn't update labels",
  importantFailed: "Couldn't mark as important",
  switchedAccount: 'Switched account',
  selectAllFailed: 'Could not select all',
  searchFailed: 'Search failed',
  senderBlocked: 'Sender blocked',
  blockSenderFailed: 'Failed to block sender',
}

type ActionTextKey = keyof typeof en

const de: Record<ActionTextKey, string> = {
  'done.unsnooze': 'Zurückstellen aufgehoben',
  'participle.delete': 'gelöscht',
  'participle.archive': 'archiviert',
  'participle.spam': 'als Spam markiert',
  'participle.not-spam': 'verschoben',
  'participle.unarchive': 'verschoben',
  'participle.restore': 'wiederhergestellt',
  'participle.read': 'als gelesen markiert',
  'participle.unread': 'als ungelesen markiert',
  'participle.snooze': 'zurückgestellt',
  'participle.unsnooze': 'zurückgeholt',
  'failed.delete': 'Löschen fehlgeschlagen',
  'failed.archive': 'Archivieren fehlgeschlagen',
  'failed.spam': 'Als Spam markieren fehlgeschlagen',
  'failed.not-spam': 'Verschieben fehlgeschlagen',
  'failed.unarchive': 'Verschieben fehlgeschlagen',
  'failed.restore': 'Wiederherstellen fehlgeschlagen',
  'failed.read': 'Als gelesen markieren fehlgeschlagen',
  'failed.unread': 'Als ungelesen markieren fehlgeschlagen',
  'failed.snooze': 'Zurückstellen fehlgeschlagen',
  'failed.unsnooze': 'Zurückholen fehlgeschlagen',
  partialTitle: '{done}: {succeeded} von {total}',
  partialText: '{failed} konnten nicht {participle} werden – bitte versuche es erneut',
  emailOne: '{count} E-Mail',
  emailMany: '{count} E-Mails',
  movedToTrash: 'In den Papierkorb verschoben',
  permanentlyDeleted: 'Endgültig gelöscht',
  undo: 'Rückgängig',
  undoFailed: 'Rückgängig machen fehlgeschlagen',
  backInInbox: 'Zurück im Posteingang',
  emailsBackInInbox: '{emails} zurück im Posteingang',
  conversationOne: '{count} Unterhaltung',
  conversationMany: '{count} Unterhaltungen',
  movedTo: 'Verschoben nach {folder}',
  moved: 'Verschoben',
  pleaseTryAgain: 'Bitte versuche es erneut',
  emptied: '{folder} geleert',
  emptyFailed: '{folder} leeren fehlgeschlagen',
  deletedSomeOf: '{succeeded} von {total} gelöscht',
  emptyAgain: 'Leere {folder} erneut, um den Rest zu löschen',
  permanentlyDeletedCount: '{emails} endgültig gelöscht',
  snoozeFailed: 'Zurückstellen fehlgeschlagen',
  couldNotSnooze: 'Die Nachricht konnte nicht zurückgestellt werden',
  untilBroughtBack: 'Bis du sie zurückholst',
  starFailed: 'Stern konnte nicht geändert werden',
  labelsFailed: 'Labels konnten nicht geändert werden',
  importantFailed: 'Als wichtig markieren fehlgeschlagen',
  switchedAccount: 'Konto gewechselt',
  selectAllFailed: 'Alle auswählen fehlgeschlagen',
  searchFailed: 'Suche fehlgeschlagen',
  senderBlocked: 'Absender blockiert',
  blockSenderFailed: 'Absender konnte nicht blockiert werden',
}

const tables: LocalTextTables<ActionTextKey> = { en, de }

export function actionText(key: ActionTextKey, values?: Record<string, unknown>): string {
  return localText(tables, currentLocale(), key, values)
}

/** What a notice says about an action. */
export interface ActionWording {
  /** Title of the success notice, e.g. "Archived". */
  done: string
  /** How the messages that failed are described, e.g. "archived". */
  participle: string
  /** Title when nothing went through, e.g. "Couldn't archive". */
  failed: string
  /** Text of the success notice. */
  successText: string
}

export function actionWording(kind: ActionKind, successText = ''): ActionWording {
  const key = DONE_KEYS[kind]
  return {
    done: key ? translate(key) : actionText('done.unsnooze'),
    participle: actionText(`participle.${kind}`),
    failed: actionText(`failed.${kind}`),
    successText,
  }
}

/** "1 email", "3 emails". */
export function emailCount(count: number): string {
  return actionText(count === 1 ? 'emailOne' : 'emailMany', { count })
}

/** "1 conversation", "3 conversations". */
export function conversationCount(count: number): string {
  return actionText(count === 1 ? 'conversationOne' : 'conversationMany', { count })
}

/** A folder as notices name it: the catalogue's name of a system folder, else the given name. */
export function folderTitle(slug: string, fallback: string): string {
  const key = `folders.${slug === 'junk' ? 'spam' : slug}`
  return i18n.global.te(key) ? translate(key) : fallback
}

/** Where a restore sent the messages: one folder names it, several do not. */
export function restoredTitle(destinations: ReadonlySet<string | undefined | null>): string {
  if (destinations.size > 1) return translate('toasts.restored')
  return translate(destinations.has('Sent') ? 'toasts.restoredToSent' : 'toasts.restoredToInbox')
}
