/** Names the message list reports to the mail view. */

export type BulkAction = 'read' | 'unread' | 'not-spam' | 'restore' | 'archive' | 'spam' | 'delete'
export type QuickAction = 'archive' | 'delete' | 'read' | 'unread' | 'restore' | 'not-spam' | 'unarchive'

/** Selection actions that open a picker or go message by message. */
export type SelectionAction = 'star' | 'move' | 'label' | 'snooze' | 'unsnooze'

export interface BulkProgress {
  action: string
  current: number
  total: number
}
