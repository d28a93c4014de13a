/**
 * What a shortcut acts on. Keys that change a conversation act on the open
 * one, else on the selection, else on the row under the list's keyboard
 * cursor; keys about selected mail (star, read, unread, importance, open)
 * take the selection first.
 */

export type TargetKind = 'conversation' | 'selection' | 'row'

export interface ShortcutTarget {
  kind: TargetKind
  /** The open conversation's messages, the selected rows, or the cursor row's newest message. */
  ids: string[]
}

export interface TargetState {
  conversation: readonly string[]
  selection: readonly string[]
  cursor: string | null
}

export function shortcutTarget(selectionFirst: boolean, state: TargetState): ShortcutTarget | null {
  const conversation: ShortcutTarget | null = state.conversation.length > 0 ? { kind: 'conversation', ids: [...state.conversation] } : null
  const selection: ShortcutTarget | null = state.selection.length > 0 ? { kind: 'selection', ids: [...state.selection] } : null
  const row: ShortcutTarget | null = state.cursor ? { kind: 'row', ids: [state.cursor] } : null
  return (selectionFirst ? selection ?? conversation : conversation ?? selection) ?? row
}

/**
 * The row next to the one holding the open conversation: 1 is the older
 * (further down the newest-first list), -1 the newer. Null at either end,
 * or when the open conversation is not listed.
 */
export function neighbourRow(
  rows: ReadonlyArray<{ latest: { _id: string }; messages: ReadonlyArray<{ _id: string }> }>,
  openId: string | null,
  step: 1 | -1,
): string | null {
  if (!openId) return null
  const index = rows.findIndex((row) => row.latest._id === openId || row.messages.some((message) => message._id === openId))
  if (index < 0) return null
  return rows[index + step]?.latest._id ?? null
}
