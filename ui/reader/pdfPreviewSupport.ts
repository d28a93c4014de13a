/**
 * Whether the attachment preview can draw a PDF in its frame. The desktop
 * window's web engine reports a PDF viewer yet leaves PDF frames empty (and
 * the window's content policy admits no frames from object URLs), so there the
 * preview offers the file for download instead, as it does in a browser that
 * says it has no viewer.
 */
import { isDesktopHost } from '@/shell/hostBridge'

export function canShowPdfInline(): boolean {
  if (isDesktopHost()) return false
  return typeof navigator !== 'undefined' && navigator.pdfViewerEnabled !== false
}
