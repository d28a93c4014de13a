import { computed, effectScope, readonly, ref, watch } from 'vue'
import { invokeHost, isDesktopHost } from './hostBridge'
import { readStorage, writeStorage } from './storage'

export type ThemePreference = 'light' | 'dark' | 'system'

export const THEME_KEY = 'quorvel.theme'
const DARK_QUERY = '(prefers-color-scheme: dark)'

const preference = ref<ThemePreference>('system')
const systemPrefersDark = ref(false)
const isDark = computed(
  () => preference.value === 'dark' || (preference.value === 'system' && systemPrefersDark.value),
)
let initialised = false

function isThemePreference(value: unknown): value is ThemePreference {
  return value === 'light' || value === 'dark' || value === 'system'
}

function storedPreference(): ThemePreference {
  const stored = readStorage(THEME_KEY)
  return isThemePreference(stored) ? stored : 'system'
}

function followSystemScheme(): void {
  let query: MediaQueryList | null = null
  try {
    query = typeof window.matchMedia === 'function' ? window.matchMedia(DARK_QUERY) : null
  } catch {
    query = null
  }
  if (!query) return
  systemPrefersDark.value = query.matches
  const onChange = (event: MediaQueryListEvent) => {
    systemPrefersDark.value = event.matches
  }
  try {
    query.addEventListener('change', onChange)
  } catch {
    // Older engines only know the deprecated listener API.
    try {
      query.addListener(onChange)
    } catch {
      // The theme then follows the system only at start-up.
    }
  }
}

function applyDarkClass(dark: boolean): void {
  try {
    document.documentElement.classList.toggle('dark', dark)
  } catch {
    // No document (e.g. a worker): nothing to mark.
  }
}

/**
 * The desktop window's native parts (its menu bar) follow the chosen theme;
 * "system" hands them back to the desktop, so the engine's own reading of
 * the system scheme is never coloured by the interface's choice.
 */
function tellHost(choice: ThemePreference): void {
  if (!isDesktopHost()) return
  void invokeHost('window', 'set_theme', { theme: choice === 'system' ? null : choice }).catch(() => undefined)
}

/** Reads the stored preference and keeps the `dark` class in step with it. Safe to call repeatedly. */
export function initTheme(): void {
  if (initialised) return
  initialised = true
  preference.value = storedPreference()
  followSystemScheme()
  // Detached so that a component calling this first does not take the watcher down with it.
  effectScope(true).run(() => {
    watch(isDark, applyDarkClass, { immediate: true, flush: 'sync' })
    watch(preference, tellHost, { immediate: true })
  })
}

function setPreference(value: ThemePreference): void {
  initTheme()
  const next = isThemePreference(value) ? value : 'system'
  preference.value = next
  writeStorage(THEME_KEY, next)
}

export function useTheme() {
  return {
    preference: readonly(preference),
    isDark,
    setPreference,
    initTheme,
  }
}
