/**
 * The native phone shell, as the interface sees it. A phone build wraps this
 * interface in a native app that injects `window.__QUORVEL_PHONE__` before the
 * page's scripts run; in a browser and in the desktop host the global is
 * absent. Every call may throw or reject: the native side can lack a plugin or
 * refuse an operation, and callers guard each one.
 */

/** What the native side reports about itself: "ios", "android" or "web". */
export type PhoneShellPlatform = string

/** Colour theme of the page behind the status bar, which picks readable bar content. */
export type StatusBarTheme = 'dark' | 'light'

export interface NotificationChannel {
  id: string
  name: string
  description: string
  /** Android importance level, 0 (none) to 5 (max). */
  importance: number
  /** Android lock-screen visibility: -1 secret, 0 private, 1 public. */
  visibility: number
  vibration: boolean
}

export interface BackButtonEvent {
  canGoBack: boolean
}

export interface PhoneShell {
  getPlatform(): PhoneShellPlatform
  setStatusBarTheme(theme: StatusBarTheme): unknown
  /** Whether the page is drawn underneath a transparent status bar. */
  setStatusBarOverlaysPage(overlays: boolean): unknown
  setStatusBarBackground(color: string): unknown
  onBackButton(handler: (event: BackButtonEvent) => void): unknown
  /** Called with true when the app comes to the foreground, false when it leaves it. */
  onAppStateChange(handler: (active: boolean) => void): unknown
  minimizeApp(): unknown
  createNotificationChannel(channel: NotificationChannel): unknown
  hideSplashScreen(): unknown
}

declare global {
  interface Window {
    __QUORVEL_PHONE__?: PhoneShell
  }
}

/** The injected phone shell, or null outside a phone build. */
export function phoneShell(): PhoneShell | null {
  try {
    if (typeof window === 'undefined') return null
    const shell = window.__QUORVEL_PHONE__
    return shell && typeof shell.getPlatform === 'function' ? shell : null
  } catch {
    return null
  }
}
