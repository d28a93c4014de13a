/** The folded state of the sidebar's sections, kept on this device. */
import { readStorage, writeStorage } from '@/shell/storage'

export const FOLDERS_COLLAPSED_KEY = 'webmail:sidebar:foldersCollapsed'
export const LABELS_COLLAPSED_KEY = 'webmail:sidebar:labelsCollapsed'

/** Only an exact "1" counts as folded; anything else, or no storage, is the unfolded default. */
export function readFolded(key: string): boolean {
  return readStorage(key) === '1'
}

export function writeFolded(key: string, folded: boolean): void {
  writeStorage(key, folded ? '1' : '0')
}

/** Sections show this many entries until "More" is chosen. */
export const SECTION_PREVIEW_COUNT = 7

/** Entries sorted by name in the language's order. */
export function sortedByName<T extends { name: string }>(entries: readonly T[], locale: string): T[] {
  const collator = new Intl.Collator(locale, { sensitivity: 'base', numeric: true })
  return [...entries].sort((a, b) => collator.compare(a.name, b.name))
}

/** The entries a section shows: all when expanded, else the first few. */
export function shownEntries<T>(entries: readonly T[], expanded: boolean): readonly T[] {
  return expanded ? entries : entries.slice(0, SECTION_PREVIEW_COUNT)
}
