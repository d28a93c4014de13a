/**
 * The mail screen's single-key shortcuts: one key-down listener on the
 * window that turns a key press into one of the screen's actions.
 *
 * A key is never a shortcut while the user types (fields, editable text),
 * while the focus is inside a dialog, picker, palette or compose window
 * (marked `data-kbd-disabled`), or while a modal dialog is open, so keys
 * never act behind a dialog the user is answering. Enter opens only when the
 * focus is on the page itself or on the message list, so a focused button
 * or link keeps its own Enter; the list's own keys win over these, since it
 * marks what it handled by suppressing the default.
 */

export const PENDING_G_MS = 1200

export const FOLDER_JUMPS: Readonly<Record<string, string>> = {
  i: 'inbox',
  s: 'starred',
  t: 'sent',
  d: 'drafts',
  a: 'archive',
}

export interface ShortcutOptions {
  /** The mailbox setting `keyboardShortcutsEnabled` is on. */
  isEnabled(): boolean
  compose(): void
  focusSearch(): void
  openHelp(): void
  goToFolder(slug: string): void
  archive(): void
  delete(): void
  spam(): void
  reply(): void
  replyAll(): void
  forward(): void
  prev(): void
  next(): void
  open(): void
  select(): void
  cycleStar(): void
  markRead(): void
  markUnread(): void
  undo(): void
  mute(): void
  openSnooze(): void
  openLabelPicker(): void
  /** 1 for important, -1 for not important. */
  toggleImportant(direction: 1 | -1): void
  openMoveTo?(): void
}

/** Marks the element whose Enter key means "open" (the message list). */
export const SHORTCUT_LIST_ATTRIBUTE = 'data-shortcut-list'

type KeyAction = (options: ShortcutOptions) => void

const KEYS: Readonly<Record<string, KeyAction>> = {
  c: (o) => o.compose(),
  '/': (o) => o.focusSearch(),
  '?': (o) => o.openHelp(),
  k: (o) => o.prev(),
  j: (o) => o.next(),
  o: (o) => o.open(),
  Enter: (o) => o.open(),
  x: (o) => o.select(),
  e: (o) => o.archive(),
  '#': (o) => o.delete(),
  '!': (o) => o.spam(),
  r: (o) => o.reply(),
  a: (o) => o.replyAll(),
  f: (o) => o.forward(),
  l: (o) => o.openLabelPicker(),
  v: (o) => o.openMoveTo?.(),
  b: (o) => o.openSnooze(),
  '+': (o) => o.toggleImportant(1),
  '=': (o) => o.toggleImportant(1),
  '-': (o) => o.toggleImportant(-1),
  _: (o) => o.toggleImportant(-1),
  I: (o) => o.markRead(),
  U: (o) => o.markUnread(),
  z: (o) => o.undo(),
  s: (o) => o.cycleStar(),
  m: (o) => o.mute(),
}

/** Keys that count only with Shift held. */
const SHIFTED = new Set(['?', 'I', 'U'])

function asElement(target: EventTarget | null): Element | null {
  return target && typeof (target as Element).closest === 'function' ? (target as Element) : null
}

/** The user is typing, or the key belongs to a dialog, picker or compose window. */
export function isTypingTarget(target: EventTarget | null): boolean {
  const element = asElement(target)
  if (!element) return false
  const tag = element.tagName
  if (tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT') return true
  if ((element as HTMLElement).isContentEditable || element.closest('[contenteditable=""], [contenteditable="true"]')) return true
  return element.closest('[data-kbd-disabled]') !== null
}

function modalOpen(doc: Document | null): boolean {
  return Boolean(doc?.querySelector('[aria-modal="true"]'))
}

/** Enter opens only from the page itself or the message list. */
function enterMayOpen(target: EventTarget | null, doc: Document | null): boolean {
  const element = asElement(target)
  if (!element || !doc) return true
  if (element === doc.body || element === doc.documentElement) return true
  return element.closest(`[${SHORTCUT_LIST_ATTRIBUTE}]`) !== null
}

export interface ShortcutHandler {
  onKeydown(event: KeyboardEvent): void
  /** Forgets a pending "g". */
  dispose(): void
}

export function createShortcutHandler(options: ShortcutOptions, doc: Document | null = globalThis.document ?? null): ShortcutHandler {
  let pendingG: ReturnType<typeof setTimeout> | null = null

  function endPendingG(): void {
    if (pendingG !== null) clearTimeout(pendingG)
    pendingG = null
  }

  function onKeydown(event: KeyboardEvent): void {
    if (event.metaKey || event.ctrlKey || event.altKey) return
    // The list already acted on this key (its arrows, Space and Enter).
    if (event.defaultPrevented) return
    if (isTypingTarget(event.target) || modalOpen(doc)) return
    const key = event.key

    if (!options.isEnabled()) {
      if (key === '?' && event.shiftKey) {
        event.preventDefault()
        options.openHelp()
      }
      return
    }

    if (pendingG !== null) {
      endPendingG()
      const slug = FOLDER_JUMPS[key.toLowerCase()]
      if (slug) {
        event.preventDefault()
        options.goToFolder(slug)
      }
      return
    }

    if (key === 'g') {
      event.preventDefault()
      pendingG = setTimeout(() => (pendingG = null), PENDING_G_MS)
      return
    }

    const action = KEYS[key]
    if (!action) return
    if (SHIFTED.has(key) && !event.shiftKey) return
    if (key === 'Enter' && !enterMayOpen(event.target, doc)) return
    event.preventDefault()
    action(options)
  }

  return { onKeydown, dispose: endPendingG }
}

/** Listens on the window until the returned function is called. */
export function installShortcuts(options: ShortcutOptions, target: Window = window): () => void {
  const handler = createShortcutHandler(options, target.document)
  const listener = (event: Event) => handler.onKeydown(event as KeyboardEvent)
  target.addEventListener('keydown', listener)
  return () => {
    target.removeEventListener('keydown', listener)
    handler.dispose()
  }
}
