/**
 * The window events the keyboard shortcuts raise. The mail view acts on
 * every one; the message list also follows "next" and "prev" with its
 * keyboard cursor while no conversation is open.
 */
export const SHORTCUT_PREFIX = 'quorvel:shortcut:'

export type ShortcutName =
  | 'compose'
  | 'archive'
  | 'delete'
  | 'spam'
  | 'reply'
  | 'reply-all'
  | 'forward'
  | 'open'
  | 'star'
  | 'mark-read'
  | 'mark-unread'
  | 'important'
  | 'not-important'
  | 'next'
  | 'prev'
  | 'select'
  | 'mute'
  | 'snooze'
  | 'label'
  | 'move-to'
  | 'undo'

export type ShortcutHandlers = Record<ShortcutName, () => unknown>

/** Raises a shortcut event for whoever acts on it. */
export function raiseShortcut(name: ShortcutName, target: EventTarget = window): void {
  target.dispatchEvent(new Event(SHORTCUT_PREFIX + name))
}

/** Listens for the shortcut events; returns the function that stops listening. */
export function listenToShortcuts(handlers: Partial<ShortcutHandlers>, target: EventTarget = window): () => void {
  const listeners: Array<[string, EventListener]> = []
  for (const name of Object.keys(handlers) as ShortcutName[]) {
    const listener: EventListener = () => {
      try {
        void Promise.resolve(handlers[name]?.()).catch((error: unknown) => {
          console.error(`Shortcut ${name} failed:`, error)
        })
      } catch (error) {
        console.error(`Shortcut ${name} failed:`, error)
      }
    }
    target.addEventListener(SHORTCUT_PREFIX + name, listener)
    listeners.push([SHORTCUT_PREFIX + name, listener])
  }
  return () => {
    for (const [type, listener] of listeners) target.removeEventListener(type, listener)
  }
}
