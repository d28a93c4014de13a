/**
 * Client side of the desktop host's bridge. The host injects a frozen global
 * object before any page script runs; its presence is how the interface knows
 * it runs inside the desktop application.
 */
export interface QuorvelHostBridge {
  invoke(service: string, operation: string, args?: Record<string, unknown>): Promise<unknown>
}

declare global {
  interface Window {
    __QUORVEL_HOST__?: QuorvelHostBridge
  }
}

export function hostBridge(): QuorvelHostBridge | null {
  if (typeof window === 'undefined') return null
  const bridge = window.__QUORVEL_HOST__
  return bridge && typeof bridge.invoke === 'function' ? bridge : null
}

export function isDesktopHost(): boolean {
  return hostBridge() !== null
}

/** Calls a host operation; rejects with an Error when the host refuses or is absent. */
export async function invokeHost<T = unknown>(
  service: string,
  operation: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  const bridge = hostBridge()
  if (!bridge) throw new Error('The desktop host is not available')
  return (await bridge.invoke(service, operation, args)) as T
}
