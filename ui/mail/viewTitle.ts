/** The title of the mail screen's top bar: the open side tool, else the folder. */
import { capitalised } from './folderNames'

const TOOL_KEYS: Readonly<Record<string, string>> = {
  calendar: 'tools.calendar',
  contacts: 'tools.contacts',
  filters: 'tools.filters',
  blocklist: 'tools.blocklist',
  settings: 'tools.settings',
}

const FOLDER_KEYS: Readonly<Record<string, string>> = {
  inbox: 'folders.inbox',
  sent: 'folders.sent',
  drafts: 'folders.drafts',
  trash: 'folders.trash',
  spam: 'folders.spam',
  archive: 'folders.archive',
  starred: 'folders.starred',
  snoozed: 'folders.snoozed',
  scheduled: 'folders.scheduled',
}

/** A catalogue key to translate, or a text to show as it is. */
export type TitleText = { key: string } | { text: string }

/**
 * `customName` is the name of the user's own folder when `folder` is one: its
 * slug may have lost letters or be a numbered stand-in, so the name is shown.
 */
export function viewTitle(folder: string, tool: string, customName?: string): TitleText {
  if (tool) {
    const key = TOOL_KEYS[tool]
    return key ? { key } : { text: capitalised(tool) }
  }
  if (!folder) return { key: 'folders.inbox' }
  if (folder === 'outbox') return { text: 'Outbox' }
  const key = FOLDER_KEYS[folder]
  if (key) return { key }
  return { text: customName || capitalised(folder) }
}
