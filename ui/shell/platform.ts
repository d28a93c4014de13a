import { isDesktopHost } from './hostBridge'
import { phoneShell } from './phoneShell'

/** Where this interface runs; decides layout, updates, storage defaults and start-up steps. */
export type Platform = 'desktop' | 'ios' | 'android' | 'web'

/** Whether the page runs inside the desktop host (its bridge global is present). */
export function isDesktop(): boolean {
  return isDesktopHost()
}

function nativePhonePlatform(): 'ios' | 'android' | null {
  const shell = phoneShell()
  if (!shell) return null
  try {
    const reported = shell.getPlatform()
    return reported === 'ios' || reported === 'android' ? reported : null
  } catch {
    return null
  }
}

export function platform(): Platform {
  if (isDesktop()) return 'desktop'
  return nativePhonePlatform() ?? 'web'
}

export function isNativePhone(): boolean {
  const current = platform()
  return current === 'ios' || current === 'android'
}
