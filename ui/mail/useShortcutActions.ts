/**
 * What the mail view does for each shortcut event: the action of the key on
 * its target (the open conversation, the selection or the cursor row), and
 * the pickers that "b", "l" and "v" open for that target.
 */
import { ref } from 'vue'
import type { MessageSummary } from '@/api/types'
import type { ConversationAction } from './useConversationActions'
import { expandRows } from './actionTargets'
import type { MailViewContext } from './mailViewContext'
import { nextStarValue, rowStarValue, variantsInUse } from './list/starVariants'
import type { ShortcutHandlers } from './shortcutEvents'
import { neighbourRow, shortcutTarget, type ShortcutTarget } from './shortcutTargets'
import type { MessageActions } from './useMessageActions'

export const MUTED_LABEL = 'muted'

export type ShortcutPickerKind = 'snooze' | 'label' | 'move'

export interface ShortcutPicker {
  kind: ShortcutPickerKind
  target: ShortcutTarget
}

/** The toasts as far as "z" needs them: the latest one that still offers an Undo. */
export interface UndoToasts {
  toasts: { readonly value: ReadonlyArray<{ id: string; visible: boolean; action?: { label: string } }> }
  runToastAction(id: string): Promise<void>
  info(title: string, message?: string): unknown
}

export interface ShortcutActionDeps {
  context: MailViewContext
  actions: MessageActions
  openMessage(id: string): Promise<void> | void
  toasts: UndoToasts
}

export function useShortcutActions(deps: ShortcutActionDeps) {
  const { context, actions } = deps
  const layout = context.layout
  const picker = ref<ShortcutPicker | null>(null)

  function target(selectionFirst: boolean): ShortcutTarget | null {
    return shortcutTarget(selectionFirst, {
      conversation: layout.viewingThreadMessages.value.map((message) => message._id),
      selection: layout.selectedMessages.value,
      cursor: layout.listCursor.value,
    })
  }

  /** Every listed message the target stands for: a row is its whole conversation. */
  function messagesOf(chosen: ShortcutTarget): string[] {
    if (chosen.kind === 'conversation') return chosen.ids
    return expandRows(context, chosen.ids).map((entry) => entry.id)
  }

  function summaryOf(id: string): MessageSummary | undefined {
    return layout.viewingThreadMessages.value.find((message) => message._id === id) ?? layout.findMessage(id)
  }

  async function move(action: ConversationAction & ('archive' | 'delete' | 'spam')): Promise<void> {
    const chosen = target(false)
    if (!chosen) return
    if (chosen.kind === 'conversation') await actions.conversationAction(action)
    else if (chosen.kind === 'selection') await actions.bulkAction(action)
    else await actions.quickAction(action, chosen.ids[0])
  }

  async function open(): Promise<void> {
    const chosen = target(true)
    if (chosen && chosen.kind !== 'conversation') await deps.openMessage(chosen.ids[0])
  }

  /** The star button's click on the target's newest message: the next star in use, or none after the last. */
  async function cycleStar(): Promise<void> {
    const chosen = target(true)
    if (!chosen) return
    if (chosen.kind === 'selection') return actions.starSelection()
    const id = chosen.kind === 'conversation' ? chosen.ids[chosen.ids.length - 1] : chosen.ids[0]
    const message = summaryOf(id)
    const current = rowStarValue(message?.starVariant, Boolean(message?.isStarred))
    await actions.setStarVariant(id, nextStarValue(current, variantsInUse(context.settings().starsInUse)))
  }

  async function mark(read: boolean): Promise<void> {
    const chosen = target(true)
    if (!chosen) return
    if (chosen.kind === 'selection') await actions.bulkAction(read ? 'read' : 'unread')
    else await actions.quickAction(read ? 'read' : 'unread', layout.viewingThread.value ?? chosen.ids[0])
  }

  async function important(present: boolean): Promise<void> {
    const chosen = target(true)
    if (!chosen) return
    if (chosen.kind === 'selection') await actions.markImportant(present)
    else await actions.markImportantIds(messagesOf(chosen), present)
  }

  /**
   * "m": a muted conversation gets the label and leaves the Inbox for the
   * Archive, where the service also files its later replies; on a muted
   * conversation the key takes the mute away again.
   */
  async function mute(): Promise<void> {
    const chosen = target(false)
    if (!chosen) return
    const ids = messagesOf(chosen)
    const muted = ids.length > 0 && ids.every((id) => summaryOf(id)?.labelSlugs?.includes(MUTED_LABEL))
    const failure = await actions.setLabel(ids, MUTED_LABEL, !muted)
    if (failure !== null) {
      context.toasts.error(muted ? "Couldn't unmute conversation" : "Couldn't mute conversation", failure)
      return
    }
    if (muted) {
      context.toasts.success('Conversation unmuted')
      return
    }
    if (chosen.kind === 'conversation') await actions.conversationAction('archive')
    else if (chosen.kind === 'selection') await actions.bulkAction('archive')
    else await actions.quickAction('archive', chosen.ids[0])
  }

  function openPicker(kind: ShortcutPickerKind): void {
    const chosen = target(false)
    if (chosen) picker.value = { kind, target: chosen }
  }

  /** The row a single-row picker acts on: the open conversation's row, else the cursor's. */
  function rowOf(chosen: ShortcutTarget): string {
    return chosen.kind === 'conversation' ? (layout.viewingThread.value ?? chosen.ids[0]) : chosen.ids[0]
  }

  async function snoozeChosen(at: string | null): Promise<void> {
    const chosen = picker.value?.target
    picker.value = null
    if (!chosen) return
    if (chosen.kind === 'selection') await actions.snoozeSelection(at)
    else {
      await actions.snooze(rowOf(chosen), at)
      if (chosen.kind === 'conversation') layout.closeEmailView()
    }
  }

  async function labelChosen(added: readonly string[], removed: readonly string[]): Promise<void> {
    const chosen = picker.value?.target
    if (!chosen) return
    await actions.labelMessages(messagesOf(chosen), added, removed)
  }

  async function moveChosen(slug: string): Promise<void> {
    const chosen = picker.value?.target
    picker.value = null
    if (!chosen) return
    if (chosen.kind === 'selection') await actions.moveSelection(slug)
    else {
      await actions.dropMove(slug, [rowOf(chosen)])
      if (chosen.kind === 'conversation') layout.closeEmailView()
    }
  }

  /** The labels the label picker starts with: those every targeted message carries. */
  function pickerLabels(): string[] {
    const chosen = picker.value?.target
    if (!chosen) return []
    const messages = messagesOf(chosen).map(summaryOf)
    const first = messages[0]?.labelSlugs ?? []
    return first.filter((slug) => messages.every((message) => message?.labelSlugs?.includes(slug)))
  }

  /** "z": the Undo of the latest toast still offering one. */
  async function undo(): Promise<void> {
    const offering = [...deps.toasts.toasts.value].reverse().find((toast) => toast.visible && toast.action?.label === 'Undo')
    if (offering) await deps.toasts.runToastAction(offering.id)
    else deps.toasts.info('Nothing to undo')
  }

  /** With a conversation open, "j" and "k" open the older or newer one; the list moves its cursor otherwise. */
  async function step(direction: 1 | -1): Promise<void> {
    const next = neighbourRow(layout.threadedMessages.value, layout.viewingThread.value, direction)
    if (next) await deps.openMessage(next)
  }

  function select(): void {
    const cursor = layout.listCursor.value
    if (cursor && !layout.viewingThread.value) layout.toggleSelect(cursor)
  }

  const handlers: Omit<ShortcutHandlers, 'compose' | 'reply' | 'reply-all' | 'forward'> = {
    archive: () => move('archive'),
    delete: () => move('delete'),
    spam: () => move('spam'),
    open,
    star: cycleStar,
    'mark-read': () => mark(true),
    'mark-unread': () => mark(false),
    important: () => important(true),
    'not-important': () => important(false),
    next: () => step(1),
    prev: () => step(-1),
    select,
    mute,
    snooze: () => openPicker('snooze'),
    label: () => openPicker('label'),
    'move-to': () => openPicker('move'),
    undo,
  }

  return { handlers, picker, snoozeChosen, labelChosen, moveChosen, pickerLabels, closePicker: () => (picker.value = null) }
}

export type ShortcutActions = ReturnType<typeof useShortcutActions>
