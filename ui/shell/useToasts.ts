import { readonly, ref } from 'vue'
import { newId } from './newId'

export type ToastType = 'success' | 'error' | 'info' | 'warning'

export interface ToastAction {
  label: string
  onClick: () => unknown
}

export interface Toast {
  id: string
  type: ToastType
  title: string
  message?: string
  duration: number
  autoClose: boolean
  visible: boolean
  action?: ToastAction
}

const DEFAULT_DURATION_MS = 5000
const ACTION_DURATION_MS = 7000
/** Time a hidden toast keeps its place while it fades out. */
export const TOAST_FADE_MS = 300

const toasts = ref<Toast[]>([])

function findToast(id: string): Toast | undefined {
  return toasts.value.find((toast) => toast.id === id)
}

function removeToast(id: string): void {
  toasts.value = toasts.value.filter((toast) => toast.id !== id)
}

/** Hides a toast at once and drops it once its fade-out is over. */
function dismissToast(id: string): void {
  const toast = findToast(id)
  if (!toast) return
  toast.visible = false
  setTimeout(() => removeToast(id), TOAST_FADE_MS)
}

function showToast(
  type: ToastType = 'info',
  title = '',
  message?: string,
  duration: number = DEFAULT_DURATION_MS,
  autoClose = true,
  action?: ToastAction,
): string {
  const id = newId()
  const toast: Toast = { id, type, title, duration, autoClose, visible: true }
  if (message !== undefined) toast.message = message
  if (action) toast.action = action
  toasts.value.push(toast)
  if (autoClose && duration > 0) setTimeout(() => dismissToast(id), duration)
  return id
}

/**
 * The toast goes first so that a slow or failing action (an undo that waits
 * for the service) never leaves a button behind that invites a second click.
 */
async function runToastAction(id: string): Promise<void> {
  const action = findToast(id)?.action
  if (!action) return
  dismissToast(id)
  try {
    await action.onClick()
  } catch (error) {
    console.error('toast action failed', error)
  }
}

function success(title: string, message?: string, duration?: number): string {
  return showToast('success', title, message, duration)
}

function successWithAction(
  title: string,
  action: ToastAction,
  message?: string,
  duration: number = ACTION_DURATION_MS,
): string {
  return showToast('success', title, message, duration, true, action)
}

function error(title: string, message?: string, duration?: number): string {
  return showToast('error', title, message, duration)
}

function info(title: string, message?: string, duration?: number): string {
  return showToast('info', title, message, duration)
}

function warning(title: string, message?: string, duration?: number): string {
  return showToast('warning', title, message, duration)
}

function clear(): void {
  toasts.value = []
}

/** The application-wide toast list; the root renders it once through ToastStack. */
export function useToasts() {
  return {
    toasts: readonly(toasts),
    showToast,
    removeToast,
    dismissToast,
    runToastAction,
    success,
    successWithAction,
    error,
    info,
    warning,
    clear,
  }
}
