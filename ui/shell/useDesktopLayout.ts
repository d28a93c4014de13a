import { computed, ref, type Ref } from 'vue'
import { openedWithPhoneShellQuery } from './launchQuery'
import { isDesktop, isNativePhone } from './platform'
import { readStorage, writeStorage } from './storage'

/**
 * Screen layouts: "standard" is the single-column list, "classic" and
 * "native" show the message list as a table, "modern" as cards; "native" also
 * swaps the folder sidebar for the account tree.
 */
export type DesktopLayout = 'standard' | 'classic' | 'modern' | 'native'

export const DESKTOP_LAYOUT_KEY = 'quorvel.desktopLayout'
const WEB_LAYOUTS: readonly DesktopLayout[] = ['standard', 'classic', 'modern']

export function isDesktopLayout(value: unknown): value is DesktopLayout {
  return value === 'standard' || value === 'classic' || value === 'modern' || value === 'native'
}

function storedLayout(): DesktopLayout {
  const stored = readStorage(DESKTOP_LAYOUT_KEY)
  return isDesktopLayout(stored) ? stored : 'standard'
}

let chosen: Ref<DesktopLayout> | null = null

function chosenLayout(): Ref<DesktopLayout> {
  chosen ??= ref<DesktopLayout>(storedLayout())
  return chosen
}

function layoutChoiceAvailable(): boolean {
  if (openedWithPhoneShellQuery()) return false
  if (isDesktop()) return true
  return !isNativePhone()
}

function effectiveLayout(): DesktopLayout {
  if (isDesktop()) return 'native'
  return layoutChoiceAvailable() ? chosenLayout().value : 'standard'
}

/** Writes the effective layout onto <html data-layout>; "standard" carries no marker. */
export function applyDesktopLayout(): void {
  const layout = effectiveLayout()
  try {
    const root = document.documentElement
    if (layout === 'standard') root.removeAttribute('data-layout')
    else root.setAttribute('data-layout', layout)
  } catch {
    // No document to mark.
  }
}

function setLayout(layout: DesktopLayout): void {
  const next = isDesktopLayout(layout) ? layout : 'standard'
  chosenLayout().value = next
  writeStorage(DESKTOP_LAYOUT_KEY, next)
  applyDesktopLayout()
}

export function useDesktopLayout() {
  const available = computed(() => layoutChoiceAvailable())
  const layout = computed(() => effectiveLayout())
  const selectableLayouts = computed<readonly DesktopLayout[]>(() => {
    if (isDesktop()) return ['native']
    return available.value ? WEB_LAYOUTS : []
  })
  return { available, layout, setLayout, selectableLayouts }
}
