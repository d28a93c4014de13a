/** Storage figures as the folder sidebar and the account rail write and draw them (1024-based units). */
const KIB = 1024
const MIB = KIB * 1024
const GIB = MIB * 1024
const TIB = GIB * 1024

export function sizeText(bytes: number | null | undefined): string {
  if (typeof bytes !== 'number' || !Number.isFinite(bytes) || bytes <= 0) return '0 MB'
  if (bytes >= TIB) return `${(bytes / TIB).toFixed(1)} TB`
  if (bytes >= GIB) return `${(bytes / GIB).toFixed(1)} GB`
  if (bytes >= MIB) return `${Math.round(bytes / MIB)} MB`
  if (bytes >= KIB) return `${Math.round(bytes / KIB)} KB`
  return `${bytes} B`
}

export type StorageLevel = 'critical' | 'warning' | 'normal'

/** Red above 90 %, orange above 70 %, blue otherwise. */
export function storageLevel(percent: number): StorageLevel {
  if (percent > 90) return 'critical'
  if (percent > 70) return 'warning'
  return 'normal'
}

/** The filled share of the bar, as a CSS width. */
export function storageFill(percent: number): string {
  const value = Number.isFinite(percent) ? percent : 0
  return `${Math.max(0, Math.min(100, value))}%`
}

export const STORAGE_BAR_CLASSES: Readonly<Record<StorageLevel, string>> = {
  critical: 'bg-red-500',
  warning: 'bg-orange-500',
  normal: 'bg-blue-600 dark:bg-blue-500',
}
