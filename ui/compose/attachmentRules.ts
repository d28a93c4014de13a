/**
 * Which files a message may carry and how their sizes read on chips.
 */

/** Extensions of files that run when opened; such files are never uploaded. */
export const BLOCKED_EXTENSIONS: ReadonlySet<string> = new Set([
  'exe', 'bat', 'cmd', 'com', 'scr', 'vbs', 'vbe', 'js', 'jse', 'wsf', 'wsh', 'ps1', 'msi', 'jar', 'iso', 'lnk', 'dll',
])

/**
 * The extension a file is opened by, in lower case; empty without one.
 * Windows drops trailing dots and spaces from a name and runs
 * "invoice.exe." as "invoice.exe", so they do not hide the extension here.
 */
export function attachmentExtension(name: string): string {
  const trimmed = name.replace(/[. ]+$/, '')
  const dot = trimmed.lastIndexOf('.')
  return dot < 0 ? '' : trimmed.slice(dot + 1).toLowerCase()
}

export function isBlockedAttachment(name: string): boolean {
  return BLOCKED_EXTENSIONS.has(attachmentExtension(name))
}

const KB = 1024
const MB = KB * 1024

/** "512 B", "1.5 KB", "2.3 MB"; a missing or zero size reads "0 B". */
export function attachmentSizeText(size: number | null | undefined): string {
  if (!size || !(size > 0)) return '0 B'
  if (size < KB) return `${size} B`
  if (size < MB) return `${Math.round((size / KB) * 10) / 10} KB`
  return `${Math.round((size / MB) * 10) / 10} MB`
}
