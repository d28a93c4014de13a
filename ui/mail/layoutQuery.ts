/**
 * The mail screen's place in the address: `folder`, `tool` and `msg`. They
 * are read once at start and afterwards only follow the screen.
 */
export const SIDE_TOOLS = ['calendar', 'contacts', 'filters', 'blocklist', 'settings'] as const
export type SideToolName = (typeof SIDE_TOOLS)[number]
export type SideTool = SideToolName | ''

/** Folders a start address may name; anything else opens the Inbox. */
const START_FOLDERS = new Set(['inbox', 'sent', 'drafts', 'trash', 'spam', 'archive', 'starred'])

export type QueryValue = string | null | undefined | ReadonlyArray<string | null>

export interface StartQuery {
  folder?: QueryValue
  tool?: QueryValue
  msg?: QueryValue
}

export interface StartState {
  folder: string
  /**
   * A folder the address names that is not a system folder: one of the
   * user's own folders, which is known only once the folder list has loaded.
   */
  pendingFolder: string | null
  tool: SideTool
  pendingMessage: string | null
}

function firstValue(value: QueryValue): string | null {
  if (Array.isArray(value)) return (value[0] as string | null | undefined) ?? null
  return typeof value === 'string' ? value : null
}

export function isSideTool(value: unknown): value is SideToolName {
  return typeof value === 'string' && (SIDE_TOOLS as readonly string[]).includes(value)
}

export function readStartQuery(query: StartQuery): StartState {
  const folder = firstValue(query.folder)
  const tool = firstValue(query.tool)
  const msg = firstValue(query.msg)
  const known = folder !== null && START_FOLDERS.has(folder)
  return {
    folder: known ? folder : 'inbox',
    pendingFolder: !known && folder ? folder : null,
    tool: isSideTool(tool) ? tool : '',
    pendingMessage: msg ? msg : null,
  }
}

/** The query values that mirror the screen; null removes a parameter. */
export function mirroredQuery(state: {
  folder: string
  tool: SideTool
  message: string | null
}): Record<'folder' | 'tool' | 'msg', string | null> {
  return {
    folder: state.folder && state.folder !== 'inbox' ? state.folder : null,
    tool: state.tool || null,
    msg: state.message || null,
  }
}
