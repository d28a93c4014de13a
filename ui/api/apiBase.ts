import { isDesktopHost } from '@/shell/hostBridge'

declare global {
  interface Window {
    /** Set by the desktop host when a service address was chosen at its start (and by its test build). */
    __QUORVEL_API_BASE__?: string
  }
}

/** The local mail service the desktop application talks to by default. */
export const DESKTOP_API_BASE = 'http://127.0.0.1:7010'

function trimTrailingSlashes(address: string): string {
  return address.replace(/\/+$/, '')
}

/**
 * Address of the mail service's HTTP API, without a trailing slash. The
 * browser build is served by the service itself, so its own origin is the API.
 */
export function apiBase(): string {
  if (typeof window !== 'undefined') {
    const injected = window.__QUORVEL_API_BASE__
    if (typeof injected === 'string' && injected.trim() !== '') return trimTrailingSlashes(injected.trim())
  }
  const built = import.meta.env.VITE_API_BASE
  if (typeof built === 'string' && built.trim() !== '') return trimTrailingSlashes(built.trim())
  if (isDesktopHost()) return DESKTOP_API_BASE
  if (typeof window !== 'undefined' && window.location?.origin && window.location.origin !== 'null') {
    return trimTrailingSlashes(window.location.origin)
  }
  return DESKTOP_API_BASE
}
