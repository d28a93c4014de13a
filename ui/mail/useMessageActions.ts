/**
 * Every action of the mail view that changes mail on the service, and the
 * shortcut events that lead to them.
 */
import { ref } from 'vue'
import { isBulkAction, type ActionDeps, type BulkAction, type BulkProgress } from './actionDeps'
import type { MailViewContext } from './mailViewContext'
import { useBulkActions } from './useBulkActions'
import { useConversationActions, type ConversationAction } from './useConversationActions'
import { useMarkActions } from './useMarkActions'
import { useMoveActions } from './useMoveActions'
import { useQuickActions } from './useQuickActions'

export function useMessageActions(
  context: MailViewContext,
  reload: () => Promise<void>,
  texts: { t: (key: string) => string },
) {
  const bulkProgress = ref<BulkProgress | null>(null)
  const deps: ActionDeps = { context, reload, bulkProgress }
  const bulk = useBulkActions(deps, texts)
  const quick = useQuickActions(deps, texts)
  const conversation = useConversationActions(deps, texts)
  const moves = useMoveActions(deps, texts)
  const marks = useMarkActions(deps)

  /** Archive, delete and spam shortcuts: the open conversation, else the selection. */
  async function conversationOrSelection(action: ConversationAction & BulkAction): Promise<void> {
    if (context.layout.viewingThreadMessages.value.length > 0) await conversation.conversationAction(action)
    else if (context.layout.selectedMessages.value.length > 0) await bulk.bulkAction(action)
  }

  async function bulkAction(action: unknown): Promise<void> {
    if (isBulkAction(action)) await bulk.bulkAction(action)
  }

  /** The phone move sheet: the selection to a folder, then the selection is gone. */
  async function moveSelection(slug: string): Promise<void> {
    const ids = [...context.layout.selectedMessages.value]
    await moves.dropMove(slug, ids)
    context.layout.clearSelection()
  }

  return {
    bulkProgress,
    bulkAction,
    quickAction: quick.quickAction,
    conversationAction: conversation.conversationAction,
    conversationOrSelection,
    dropMove: moves.dropMove,
    moveSelection,
    emptyFolder: moves.emptyFolder,
    ...marks,
  }
}

export type MessageActions = ReturnType<typeof useMessageActions>
