/**
 * Texts of the compose window that the shared catalogue does not hold, in
 * English and German. Texts the catalogue has (compose.*, confirm.*) come
 * from it.
 */
import { useI18n } from 'vue-i18n'
import { localText, type LocalTextTables } from '@/shell/localTexts'

const en = {
  deleteDraft: 'Delete draft',
  saving: 'Saving…',
  sendingDisabled: 'Sending is disabled for this mailbox',
  limitReached: 'Daily send limit reached ({sent}/{limit})',
  sendsToday: '{sent}/{limit} sends today',
  confidentialOn: 'Confidential mode on.',
  expiresDay: ' Expires in {n} day',
  expiresDays: ' Expires in {n} days',
  passcodeRequired: ' · passcode required',
  aiAssist: 'Write with AI',
  attachments: 'Attachments',
  blocked: 'Blocked for security reasons!',
  uploading: 'Uploading…',
  body: 'Message body',
  window: 'Compose window',
  sender: 'From',
} as const

export type ComposeTextKey = keyof typeof en

const de: Record<ComposeTextKey, string> = {
  deleteDraft: 'Entwurf löschen',
  saving: 'Wird gespeichert…',
  sendingDisabled: 'Senden ist für dieses Postfach deaktiviert',
  limitReached: 'Tägliches Sendelimit erreicht ({sent}/{limit})',
  sendsToday: '{sent}/{limit} Sendungen heute',
  confidentialOn: 'Vertraulicher Modus an.',
  expiresDay: ' Läuft in {n} Tag ab',
  expiresDays: ' Läuft in {n} Tagen ab',
  passcodeRequired: ' · Passcode erforderlich',
  aiAssist: 'Mit KI schreiben',
  attachments: 'Anhänge',
  blocked: 'Aus Sicherheitsgründen blockiert!',
  uploading: 'Wird hochgeladen…',
  body: 'Nachrichtentext',
  window: 'Fenster zum Verfassen',
  sender: 'Von',
}

export const composeTexts: LocalTextTables<ComposeTextKey> = { en, de }

/** The catalogue's `t`, plus `ct` for the compose window's own texts in the active language. */
export function useComposeTexts() {
  const { t, locale } = useI18n()
  function ct(key: ComposeTextKey, values?: Record<string, unknown>): string {
    return localText(composeTexts, locale.value, key, values)
  }
  return { t, ct, locale }
}
