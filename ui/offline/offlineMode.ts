/**
 * How much of a mailbox lives on this device, resolved from its device-only
 * `offline` setting. A record the user never touched means "recent".
 */
import type { OfflineMode, OfflineSettings } from '@/shell/useMailboxSettings'

const MODES: readonly OfflineMode[] = ['online-only', 'recent', 'full']

function isMode(value: unknown): value is OfflineMode {
  return typeof value === 'string' && (MODES as readonly string[]).includes(value)
}

export function resolveOfflineMode(offline: Partial<OfflineSettings> | null | undefined): OfflineMode {
  if (!offline || typeof offline !== 'object') return 'recent'
  if (isMode(offline.mode)) return offline.mode
  return offline.enabled === false ? 'online-only' : 'recent'
}

/** The sync window in days; anything but 7, 30 or 90 counts as 30. */
export function syncWindowDays(offline: Partial<OfflineSettings> | null | undefined): number {
  const days = offline?.syncDays
  return days === 7 || days === 30 || days === 90 ? days : 30
}
