/** Texts of the undo-send notices, in English and German. */
import { useI18n } from 'vue-i18n'
import { localText, type LocalTextTables } from '@/shell/localTexts'

const en = {
  sentTo: 'Message sent to {label}.',
  sent: 'Message sent.',
  canceling: 'Canceling...',
  canceled: 'Sending canceled.',
  undo: 'Undo',
  dismiss: 'Dismiss',
} as const

export type UndoSendTextKey = keyof typeof en

const de: Record<UndoSendTextKey, string> = {
  sentTo: 'Nachricht an {label} gesendet.',
  sent: 'Nachricht gesendet.',
  canceling: 'Wird abgebrochen …',
  canceled: 'Senden abgebrochen.',
  undo: 'Rückgängig',
  dismiss: 'Schließen',
}

export const undoSendTexts: LocalTextTables<UndoSendTextKey> = { en, de }

export function useUndoSendTexts() {
  const { locale } = useI18n()
  return (key: UndoSendTextKey, values?: Record<string, unknown>): string =>
    localText(undoSendTexts, locale.value, key, values)
}
