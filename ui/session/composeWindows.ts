import { removeStorage } from '@/shell/storage'

/**
 * Compose windows belong to the account they were opened for, so every change
 * of the active account closes them and forgets their stored copy. The compose
 * window stack registers its `closeAll` here when it is created; until then
 * only the stored copy is removed.
 */
export const COMPOSE_WINDOWS_KEY = 'compose_windows_v1'
export const COMPOSE_NEXT_ID_KEY = 'compose_next_id_v1'

type CloseAll = () => void

let closeAllWindows: CloseAll | null = null

/** Called by the compose window stack; returns a function that undoes the registration. */
export function registerComposeWindowCloser(closeAll: CloseAll): () => void {
  closeAllWindows = closeAll
  return () => {
    if (closeAllWindows === closeAll) closeAllWindows = null
  }
}

export function closeAllComposeWindows(): void {
  try {
    closeAllWindows?.()
  } catch (error) {
    console.error('[webmail-accounts] failed to close compose windows', error)
  }
  removeStorage(COMPOSE_WINDOWS_KEY)
  removeStorage(COMPOSE_NEXT_ID_KEY)
}
