/** What a swipe does on a row, by folder and the mailbox's swipe settings. */

export type SwipeActionName = 'archive' | 'delete' | 'read' | 'unread' | 'restore' | 'not-spam' | 'snooze' | 'label'
export type SwipeEffect = 'quick-action' | 'snooze' | 'label'

export interface SwipeAppearance {
  action: SwipeActionName
  /** Strip colour behind the row. */
  color: string
  label: SwipeLabel
  effect: SwipeEffect
}

export type SwipeLabel =
  | 'archive'
  | 'trash'
  | 'deleteForever'
  | 'markReadShort'
  | 'markUnreadShort'
  | 'restore'
  | 'notSpam'
  | 'snooze'
  | 'label'

function isSpamFolder(folder: string): boolean {
  return folder === 'spam' || folder === 'junk'
}

export function leftSwipeAction(folder: string, setting: unknown): unknown {
  if (folder === 'trash' || isSpamFolder(folder)) return 'delete'
  return setting ?? 'delete'
}

export function rightSwipeAction(folder: string, setting: unknown): unknown {
  if (folder === 'trash') return 'restore'
  if (isSpamFolder(folder)) return 'not-spam'
  return setting ?? 'unread'
}

/** How an action looks and what it raises; an unknown name (such as "none") disables that direction. */
export function swipeAppearance(action: unknown, folder: string): SwipeAppearance | null {
  const permanent = folder === 'trash' || isSpamFolder(folder)
  switch (action) {
    case 'archive':
      return { action, color: '#16a34a', label: 'archive', effect: 'quick-action' }
    case 'delete':
      return { action, color: '#dc2626', label: permanent ? 'deleteForever' : 'trash', effect: 'quick-action' }
    case 'read':
      return { action, color: '#2563eb', label: 'markReadShort', effect: 'quick-action' }
    case 'unread':
      return { action, color: '#2563eb', label: 'markUnreadShort', effect: 'quick-action' }
    case 'restore':
      return { action, color: '#059669', label: 'restore', effect: 'quick-action' }
    case 'not-spam':
      return { action, color: '#059669', label: 'notSpam', effect: 'quick-action' }
    case 'snooze':
      return { action, color: '#d97706', label: 'snooze', effect: 'snooze' }
    case 'label':
      return { action, color: '#9333ea', label: 'label', effect: 'label' }
    default:
      return null
  }
}
