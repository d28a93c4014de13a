/**
 * Texts of the settings frame and of the rules pages that the shared
 * catalogue does not hold, in English and German. Everything the catalogue
 * has (page titles, rules.*, advancedView.*, dataView.*, filtersPanelExt.*)
 * comes from it.
 */
import { useI18n } from 'vue-i18n'
import { localText, type LocalTextTables } from '@/shell/localTexts'

const en = {
  settingsPages: 'Settings pages',
  back: 'Back',
  newRule: 'New rule',
  whenMatches: 'When a message matches these conditions',
  from: 'From',
  to: 'To',
  subject: 'Subject',
  hasTheWords: 'Has the words',
  doesNotHave: 'Does not have',
  hasAttachment: 'Has attachment',
  cancel: 'Cancel',
  nextActions: 'Next: actions',
  addCondition: 'Add at least one condition.',
  newRuleActions: 'New rule: actions',
  quorvelDoes: 'Quorvel does the following',
  skipInbox: 'Skip the inbox (archive it)',
  markRead: 'Mark as read',
  starIt: 'Star it',
  applyLabel: 'Apply label',
  chooseLabel: 'Choose a label',
  forwardTo: 'Forward it to an address',
  forwardAddress: 'Address to forward to',
  deleteIt: 'Delete it',
  alwaysImportant: 'Always mark as important',
  createRule: 'Create rule',
  creating: 'Creating…',
  pickAction: 'Pick at least one action.',
  createFailed: 'Could not create the rule. Please try again.',
  close: 'Close',
  blockPlaceholder: 'name@example.com or @example.com',
  blockInputLabel: 'Address or @domain to block',
  filtersDescription: 'Match incoming mail on sender, recipient, or subject and apply an action automatically.',
  filterField: 'Field',
  filterOperator: 'Operator',
  filterAction: 'Action',
  importFailedWith: 'Import failed: {message}',
  importFailed: 'Import failed',
  exportFailed: 'Export failed',
  importing: 'Importing…',
} as const

export type SettingsTextKey = keyof typeof en

const de: Record<SettingsTextKey, string> = {
  settingsPages: 'Einstellungsseiten',
  back: 'Zurück',
  newRule: 'Neue Regel',
  whenMatches: 'Wenn eine Nachricht diese Bedingungen erfüllt',
  from: 'Von',
  to: 'An',
  subject: 'Betreff',
  hasTheWords: 'Enthält die Wörter',
  doesNotHave: 'Enthält nicht',
  hasAttachment: 'Mit Anhang',
  cancel: 'Abbrechen',
  nextActions: 'Weiter: Aktionen',
  addCondition: 'Füge mindestens eine Bedingung hinzu.',
  newRuleActions: 'Neue Regel: Aktionen',
  quorvelDoes: 'Quorvel macht Folgendes',
  skipInbox: 'Posteingang überspringen (archivieren)',
  markRead: 'Als gelesen markieren',
  starIt: 'Mit Stern markieren',
  applyLabel: 'Label zuweisen',
  chooseLabel: 'Label wählen',
  forwardTo: 'An eine Adresse weiterleiten',
  forwardAddress: 'Adresse für die Weiterleitung',
  deleteIt: 'Löschen',
  alwaysImportant: 'Immer als wichtig markieren',
  createRule: 'Regel erstellen',
  creating: 'Wird erstellt…',
  pickAction: 'Wähle mindestens eine Aktion.',
  createFailed: 'Die Regel konnte nicht erstellt werden. Bitte versuche es noch einmal.',
  close: 'Schließen',
  blockPlaceholder: 'name@example.com oder @example.com',
  blockInputLabel: 'Adresse oder @Domain zum Blockieren',
  filtersDescription: 'Prüfe eingehende E-Mails auf Absender, Empfänger oder Betreff und wende automatisch eine Aktion an.',
  filterField: 'Feld',
  filterOperator: 'Vergleich',
  filterAction: 'Aktion',
  importFailedWith: 'Import fehlgeschlagen: {message}',
  importFailed: 'Import fehlgeschlagen',
  exportFailed: 'Export fehlgeschlagen',
  importing: 'Wird importiert…',
}

export const settingsTexts: LocalTextTables<SettingsTextKey> = { en, de }

/** The catalogue's `t`, plus `st` for the settings pages' own texts in the active language. */
export function useSettingsTexts() {
  const { t, locale } = useI18n()
  function st(key: SettingsTextKey, values?: Record<string, unknown>): string {
    return localText(settingsTexts, locale.value, key, values)
  }
  return { t, st, locale }
}
