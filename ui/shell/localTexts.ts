/**
 * Texts a module keeps beside the shared catalogue, one table per language.
 * They are looked up in the active language (English when a key is missing)
 * and filled like catalogue texts.
 */
import { fillPlaceholders, type PlaceholderValues, type SupportedLocale } from './i18n'

export type LocalTextTables<Key extends string> = Readonly<Record<SupportedLocale, Readonly<Record<Key, string>>>>

export function localText<Key extends string>(
  tables: LocalTextTables<Key>,
  locale: string,
  key: Key,
  values: PlaceholderValues = {},
): string {
  const table = locale === 'de' ? tables.de : tables.en
  return fillPlaceholders(table[key] ?? tables.en[key], values)
}
