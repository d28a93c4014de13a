import { ref } from 'vue'
import { readStorage, writeStorage } from './storage'
import { isDesktopLayout, useDesktopLayout, type DesktopLayout } from './useDesktopLayout'

/** What the web build's preview switcher shows: the plain web page, a phone frame, or a desktop layout. */
export type PreviewShell = 'web' | 'mobile' | 'desktop'

export const PREVIEW_SHELL_KEY = 'quorvel.previewShell'
export const LAST_DESKTOP_LAYOUT_KEY = 'quorvel.previewShell.lastDesktop'

function isPreviewShell(value: unknown): value is PreviewShell {
  return value === 'web' || value === 'mobile' || value === 'desktop'
}

/** The layout "Desktop" goes back to: the last one that was not "standard". */
function rememberedDesktopLayout(): DesktopLayout {
  const stored = readStorage(LAST_DESKTOP_LAYOUT_KEY)
  return isDesktopLayout(stored) && stored !== 'standard' ? stored : 'native'
}

export function usePreviewShell() {
  const { layout, setLayout } = useDesktopLayout()
  const stored = readStorage(PREVIEW_SHELL_KEY)
  const choice = ref<PreviewShell>(
    isPreviewShell(stored) ? stored : layout.value === 'standard' ? 'web' : 'desktop',
  )

  function choose(next: PreviewShell): void {
    if (next === 'web') {
      if (layout.value !== 'standard') writeStorage(LAST_DESKTOP_LAYOUT_KEY, layout.value)
      setLayout('standard')
    } else if (next === 'desktop') {
      setLayout(rememberedDesktopLayout())
    }
    choice.value = next
    writeStorage(PREVIEW_SHELL_KEY, next)
  }

  return { choice, choose }
}
