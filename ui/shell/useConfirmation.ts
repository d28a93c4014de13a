import { reactive, readonly, ref } from 'vue'
import { newId } from './newId'

export type ConfirmationType = 'danger' | 'warning' | 'info'

export interface ConfirmationOptions {
  type?: ConfirmationType
  title?: string
  message?: string
  confirmText?: string
  cancelText?: string
  showCloseButton?: boolean
  closeOnBackdrop?: boolean
}

export interface Confirmation {
  id: string
  type: ConfirmationType
  title: string
  message: string
  confirmText: string
  cancelText: string
  showCloseButton: boolean
  closeOnBackdrop: boolean
  visible: boolean
  resolve: (confirmed: boolean) => void
}

/** Delay before a new dialog is shown, so that it fades and scales in from its hidden state. */
export const CONFIRMATION_SHOW_DELAY_MS = 50
/** Time an answered dialog takes to fade out before its promise settles. */
export const CONFIRMATION_ANSWER_DELAY_MS = 200

const confirmations = ref<Confirmation[]>([])
/** Dialogs whose answer is on its way; a second click or key press must not answer again. */
const answering = reactive(new Set<string>())

function findConfirmation(id: string): Confirmation | undefined {
  return confirmations.value.find((entry) => entry.id === id)
}

/** Drops a dialog; one that was never answered counts as cancelled, so no caller waits forever. */
function removeConfirmation(id: string): void {
  const entry = findConfirmation(id)
  if (!entry) return
  confirmations.value = confirmations.value.filter((candidate) => candidate.id !== id)
  answering.delete(id)
  entry.resolve(false)
}

function showConfirmation(options: ConfirmationOptions = {}): Promise<boolean> {
  return new Promise<boolean>((resolve) => {
    const id = newId()
    confirmations.value.push({
      id,
      type: options.type ?? 'danger',
      title: options.title ?? '',
      message: options.message ?? '',
      confirmText: options.confirmText ?? 'Yes',
      cancelText: options.cancelText ?? 'No',
      showCloseButton: options.showCloseButton ?? true,
      closeOnBackdrop: options.closeOnBackdrop ?? true,
      visible: false,
      resolve,
    })
    setTimeout(() => {
      const entry = findConfirmation(id)
      if (entry && !answering.has(id)) entry.visible = true
    }, CONFIRMATION_SHOW_DELAY_MS)
  })
}

/** Confirms (true) or cancels (false) one dialog: it fades out, then its promise settles. */
function answerConfirmation(id: string, confirmed: boolean): void {
  const entry = findConfirmation(id)
  if (!entry || answering.has(id)) return
  answering.add(id)
  entry.visible = false
  setTimeout(() => {
    entry.resolve(confirmed)
    removeConfirmation(id)
  }, CONFIRMATION_ANSWER_DELAY_MS)
}

/** The dialog on top that still waits for its answer. */
function topmostPending(): Confirmation | undefined {
  for (let i = confirmations.value.length - 1; i >= 0; i--) {
    const entry = confirmations.value[i]
    if (entry && !answering.has(entry.id)) return entry
  }
  return undefined
}

/** Escape: only the dialog on top is cancelled; the ones below keep waiting. */
function cancelTopmost(): boolean {
  const entry = topmostPending()
  if (!entry) return false
  answerConfirmation(entry.id, false)
  return true
}

function clear(): void {
  const pending = confirmations.value
  confirmations.value = []
  answering.clear()
  for (const entry of pending) entry.resolve(false)
}

function confirmDelete(itemName = 'this item', message?: string): Promise<boolean> {
  return showConfirmation({
    type: 'danger',
    title: 'Delete Confirmation',
    message: message || `Are you sure you want to delete ${itemName}? This action cannot be undone.`,
    confirmText: 'Yes, Delete',
    cancelText: 'Cancel',
  })
}

function confirmAction(
  title: string,
  message: string,
  confirmText = 'Yes',
  cancelText = 'No',
): Promise<boolean> {
  return showConfirmation({ type: 'warning', title, message, confirmText, cancelText })
}

function confirmInfo(
  title: string,
  message: string,
  confirmText = 'OK',
  cancelText = 'Cancel',
): Promise<boolean> {
  return showConfirmation({ type: 'info', title, message, confirmText, cancelText })
}

/** The application-wide yes/no dialogs; the root renders them once through ConfirmDialog. */
export function useConfirmation() {
  return {
    confirmations: readonly(confirmations),
    showConfirmation,
    answerConfirmation,
    cancelTopmost,
    topmostPending,
    removeConfirmation,
    clear,
    confirmDelete,
    confirmAction,
    confirmInfo,
  }
}
