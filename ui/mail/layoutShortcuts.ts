/**
 * The shortcut handler's actions as the mail layout gives them: folder
 * jumps, compose, search and help act on the layout at once; every other key
 * is raised as its window event for the mail view.
 */
import type { ShortcutOptions } from './keyboardShortcuts'
import { raiseShortcut } from './shortcutEvents'

export interface ShortcutLayout {
  compose(): void
  handleSelectFolder(slug: string): void
  kbdHelpOpen: { value: boolean }
}

function shown(element: HTMLElement): boolean {
  return element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden'
}

/** The visible search field takes the focus: the list's on wide screens, the top bar's on narrow ones. */
export function focusSearchField(doc: Document = document): boolean {
  const field = [...doc.querySelectorAll<HTMLElement>('[data-search-input]')].find(shown)
  if (!field) return false
  field.focus()
  return true
}

export function layoutShortcutOptions(layout: ShortcutLayout, isEnabled: () => boolean): ShortcutOptions {
  return {
    isEnabled,
    compose: () => layout.compose(),
    focusSearch: () => void focusSearchField(),
    openHelp: () => (layout.kbdHelpOpen.value = true),
    goToFolder: (slug) => layout.handleSelectFolder(slug),
    archive: () => raiseShortcut('archive'),
    delete: () => raiseShortcut('delete'),
    spam: () => raiseShortcut('spam'),
    reply: () => raiseShortcut('reply'),
    replyAll: () => raiseShortcut('reply-all'),
    forward: () => raiseShortcut('forward'),
    prev: () => raiseShortcut('prev'),
    next: () => raiseShortcut('next'),
    open: () => raiseShortcut('open'),
    select: () => raiseShortcut('select'),
    cycleStar: () => raiseShortcut('star'),
    markRead: () => raiseShortcut('mark-read'),
    markUnread: () => raiseShortcut('mark-unread'),
    undo: () => raiseShortcut('undo'),
    mute: () => raiseShortcut('mute'),
    openSnooze: () => raiseShortcut('snooze'),
    openLabelPicker: () => raiseShortcut('label'),
    toggleImportant: (direction) => raiseShortcut(direction > 0 ? 'important' : 'not-important'),
    openMoveTo: () => raiseShortcut('move-to'),
  }
}
