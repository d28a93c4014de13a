/** Texts of the recipient field, in English and German. */
import { useI18n } from 'vue-i18n'
import { localText, type LocalTextTables } from '@/shell/localTexts'

const en = {
  placeholder: 'Add recipients...',
  remove: 'Remove {address}',
  suggestions: 'Suggested recipients',
} as const

export type RecipientTextKey = keyof typeof en

const de: Record<RecipientTextKey, string> = {
  placeholder: 'Empfänger hinzufügen …',
  remove: '{address} entfernen',
  suggestions: 'Vorgeschlagene Empfänger',
}

export const recipientTexts: LocalTextTables<RecipientTextKey> = { en, de }

export function useRecipientTexts() {
  const { locale } = useI18n()
  return (key: RecipientTextKey, values?: Record<string, unknown>): string =>
    localText(recipientTexts, locale.value, key, values)
}
