/** What an empty list says, by search text and folder. */

export type EmptyAction = 'clear-search' | 'compose' | 'retry' | null

export interface EmptyState {
  kind: 'label' | 'search' | 'folder' | 'failed'
  /** Catalogue keys of the title and the hint (none for a failure, which says all in its title). */
  title: string
  hint: string | null
  button: string | null
  action: EmptyAction
}

const FOLDER_STATES: Readonly<Record<string, { title: string; hint: string; button?: string }>> = {
  inbox: { title: 'empty.inbox', hint: 'empty.inboxHint', button: 'empty.ctaCompose' },
  drafts: { title: 'empty.drafts', hint: 'empty.draftsHint', button: 'empty.ctaStartWriting' },
  sent: { title: 'empty.sent', hint: 'empty.sentHint', button: 'empty.ctaCompose' },
  trash: { title: 'empty.trash', hint: 'empty.trashHint' },
  spam: { title: 'empty.spam', hint: 'empty.spamHint' },
  junk: { title: 'empty.spam', hint: 'empty.spamHint' },
  archive: { title: 'empty.archive', hint: 'empty.archiveHint' },
  starred: { title: 'empty.starred', hint: 'empty.starredHint' },
  snoozed: { title: 'empty.snoozed', hint: 'empty.snoozedHint' },
  scheduled: { title: 'empty.scheduled', hint: 'empty.scheduledHint' },
}

/**
 * `loadFailed`: the folder could not be loaded and nothing of it is held, so
 * an empty list says nothing about the folder and must not read as empty.
 */
export function emptyState(searchQuery: string, folder: string, loadFailed = false): EmptyState {
  const query = searchQuery.trim()
  if (query !== '') {
    if (query.toLowerCase().startsWith('label:')) {
      return { kind: 'label', title: 'empty.label', hint: 'empty.labelHint', button: 'empty.ctaClearFilter', action: 'clear-search' }
    }
    return { kind: 'search', title: 'search.noResults', hint: 'search.noResultsHint', button: 'empty.ctaClearSearch', action: 'clear-search' }
  }
  if (loadFailed) {
    return { kind: 'failed', title: 'common.error', hint: null, button: 'common.retry', action: 'retry' }
  }
  const state = Object.hasOwn(FOLDER_STATES, folder) ? FOLDER_STATES[folder] : { title: 'empty.folder', hint: 'empty.folderHint' }
  return {
    kind: 'folder',
    title: state.title,
    hint: state.hint,
    button: state.button ?? null,
    action: state.button ? 'compose' : null,
  }
}
