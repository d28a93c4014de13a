/** Storage sizes as the account tree writes them (1024-based). */
const KIB = 1024
const MIB = KIB * 1024
const GIB = MIB * 1024

export function storageSizeText(bytes: number | null | undefined): string {
  if (!bytes || !(bytes > 0)) return '0 MB'
  if (bytes >= GIB) return `${(bytes / GIB).toFixed(1)} GB`
  if (bytes >= MIB) return `${Math.round(bytes / MIB)} MB`
  return `${Math.max(1, Math.round(bytes / KIB))} KB`
}
