/** What the message actions need beyond the mail view's context. */
import type { Ref } from 'vue'
import type { MailViewContext } from './mailViewContext'

export interface BulkProgress {
  action: string
  current: number
  total: number
}

export interface ActionDeps {
  context: MailViewContext
  /** Runs the current-folder load again. */
  reload: () => Promise<void>
  bulkProgress: Ref<BulkProgress | null>
}

export type MoveAction = 'delete' | 'archive' | 'spam' | 'not-spam' | 'restore'
export type BulkAction = MoveAction | 'read' | 'unread'

export function isBulkAction(value: unknown): value is BulkAction {
  return (
    value === 'delete' ||
    value === 'archive' ||
    value === 'spam' ||
    value === 'not-spam' ||
    value === 'restore' ||
    value === 'read' ||
    value === 'unread'
  )
}
