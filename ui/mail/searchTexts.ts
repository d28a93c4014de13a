/**
 * Texts of the search that the shared catalogue does not hold, in English
 * and German. The options dialog's field labels (search2.*), the field's
 * texts (search.*) and the folder names (folders.*) come from the catalogue.
 */
import { useI18n } from 'vue-i18n'
import { localText, type LocalTextTables } from '@/shell/localTexts'

const en = {
  anyTime: 'Any time',
  within1d: '1 day',
  within3d: '3 days',
  within1w: '1 week',
  within2w: '2 weeks',
  within1m: '1 month',
  within2m: '2 months',
  within6m: '6 months',
  within1y: '1 year',
  sizeInvalid: 'Enter a size above 0',
  sizeUnit: 'Size unit',
  sizeComparison: 'Size comparison',
  close: 'Close',
  capped: 'Showing the newest 100 matches',
  offline: 'Offline: showing mail saved on this device',
} as const

export type SearchTextKey = keyof typeof en

const de: Record<SearchTextKey, string> = {
  anyTime: 'Beliebige Zeit',
  within1d: '1 Tag',
  within3d: '3 Tage',
  within1w: '1 Woche',
  within2w: '2 Wochen',
  within1m: '1 Monat',
  within2m: '2 Monate',
  within6m: '6 Monate',
  within1y: '1 Jahr',
  sizeInvalid: 'Gib eine Größe über 0 ein',
  sizeUnit: 'Größeneinheit',
  sizeComparison: 'Größenvergleich',
  close: 'Schließen',
  capped: 'Die neuesten 100 Treffer werden angezeigt',
  offline: 'Offline: Es werden auf diesem Gerät gespeicherte E-Mails angezeigt',
}

export const searchTexts: LocalTextTables<SearchTextKey> = { en, de }

/** The catalogue's `t`, plus `st` for the search's own texts in the active language. */
export function useSearchTexts() {
  const { t, locale } = useI18n()
  function st(key: SearchTextKey, values?: Record<string, unknown>): string {
    return localText(searchTexts, locale.value, key, values)
  }
  return { t, st, locale }
}
