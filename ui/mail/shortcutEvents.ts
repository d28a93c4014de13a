/**
 * The window events the keyboard shortcuts raise, and the ones the mail view
 * acts on. Events it listens to without acting ("next", "prev", "mute",
 * "snooze", "label", "undo") belong to the list and the pickers.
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

export type ShortcutHandlers = Record<ShortcutName, () => unknown>

/** Listens for the shortcut events; returns the function that stops listening. */
export function listenToShortcuts(handlers: ShortcutHandlers, target: EventTarget = window): () => void {
  const listeners: Array<[string, EventListener]> = []
  for (const name of Object.keys(handlers) as ShortcutName[]) {
    const listener: EventListener = () => {
      try {
        void Promise.resolve(handlers[name]()).catch((error: unknown) => {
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
