/** How the message list and the open message share the content area. */
import type { DesktopLayout } from '@/shell/useDesktopLayout'

export type ReadingPaneMode = 'none' | 'right' | 'below'

export function readingPaneMode(options: {
  toolOpen: boolean
  setting: unknown
  layout: DesktopLayout
}): ReadingPaneMode {
  if (options.toolOpen) return 'none'
  if (options.setting === 'right' || options.setting === 'below') return options.setting
  if (options.layout === 'classic' || options.layout === 'native') return 'below'
  if (options.layout === 'modern') return 'right'
  return 'none'
}
