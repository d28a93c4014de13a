import type { Router } from 'vue-router'
import type { PhoneShell } from './phoneShell'

const DARK_BAR_BACKGROUND = '#191d26'
const LIGHT_BAR_BACKGROUND = '#ffffff'
const LOCKED_VIEWPORT = 'width=device-width, initial-scale=1.0, maximum-scale=1.0, user-scalable=no, viewport-fit=cover'

/** Runs one start-up step; a step that throws or rejects is skipped and the next one still runs. */
function guarded(step: () => unknown): void {
  try {
    const result = step()
    // Native bridges answer with promises or other thenables.
    if (result && typeof (result as PromiseLike<unknown>).then === 'function') {
      Promise.resolve(result).catch(() => undefined)
    }
  } catch {
    // A missing native plugin must not stop the app from starting.
  }
}

function lockViewport(doc: Document): void {
  let meta = doc.querySelector<HTMLMetaElement>('meta[name="viewport"]')
  if (!meta) {
    meta = doc.createElement('meta')
    meta.name = 'viewport'
    doc.head.appendChild(meta)
  }
  meta.content = LOCKED_VIEWPORT
}

function followThemeInStatusBar(shell: PhoneShell, isAndroid: boolean, doc: Document): void {
  const root = doc.documentElement
  const apply = () => {
    const dark = root.classList.contains('dark')
    guarded(() => shell.setStatusBarTheme(dark ? 'dark' : 'light'))
    if (isAndroid) guarded(() => shell.setStatusBarBackground(dark ? DARK_BAR_BACKGROUND : LIGHT_BAR_BACKGROUND))
  }
  // On Android the page starts below the bar, which then needs its own colour.
  if (isAndroid) guarded(() => shell.setStatusBarOverlaysPage(false))
  apply()
  new MutationObserver(apply).observe(root, { attributes: true, attributeFilter: ['class'] })
}

/** Native start-up of the phone app: viewport, status bar, back button, resume, notification channel, splash. */
export function runPhoneStartup(
  shell: PhoneShell,
  phone: 'ios' | 'android',
  router: Router,
  doc: Document = document,
): void {
  const isAndroid = phone === 'android'
  guarded(() => lockViewport(doc))
  guarded(() => followThemeInStatusBar(shell, isAndroid, doc))
  guarded(() =>
    shell.onBackButton(({ canGoBack }) => {
      guarded(() => (canGoBack ? router.back() : shell.minimizeApp()))
    }),
  )
  // Views refresh on visibilitychange; a resumed native app does not always raise it.
  guarded(() =>
    shell.onAppStateChange((active) => {
      if (active) guarded(() => doc.dispatchEvent(new Event('visibilitychange')))
    }),
  )
  if (isAndroid) {
    guarded(() =>
      shell.createNotificationChannel({
        id: 'quorvel-mail',
        name: 'New mail',
        description: 'New message notifications',
        importance: 4,
        visibility: 1,
        vibration: true,
      }),
    )
  }
  guarded(() => shell.hideSplashScreen())
}
