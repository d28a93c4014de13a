/**
 * The desktop window saves downloads itself, into the user's Downloads
 * folder, without any sign in the page. The host reports how each one ends;
 * the page says where the file went and offers to show it in its folder.
 */
import { hostEvents, hostOpener, isDesktopHost } from './hostBridge'
import { i18n } from './i18n'
import { localText, type LocalTextTables } from './localTexts'
import { useToasts } from './useToasts'

type DownloadTextKey = 'saved' | 'savedAs' | 'showInFolder' | 'failed' | 'notShown'

const texts: LocalTextTables<DownloadTextKey> = {
  en: {
    saved: 'Download saved',
    savedAs: '{name} is in your Downloads folder',
    showInFolder: 'Show in folder',
    failed: 'Download failed',
    notShown: "Couldn't open the folder",
  },
  de: {
    saved: 'Download gespeichert',
    savedAs: '{name} liegt in deinem Download-Ordner',
    showInFolder: 'Im Ordner zeigen',
    failed: 'Download fehlgeschlagen',
    notShown: 'Ordner konnte nicht geöffnet werden',
  },
}

function text(key: DownloadTextKey, values?: Record<string, string>): string {
  return localText(texts, String(i18n.global.locale.value), key, values)
}

interface Finished {
  path?: unknown
  fileName?: unknown
}

interface Failed {
  fileName?: unknown
  message?: unknown
}

let watching = false

/** Listens once per page for the host's download reports; nothing outside the desktop window. */
export function watchDesktopDownloads(): void {
  if (watching || !isDesktopHost()) return
  watching = true
  const toasts = useToasts()
  void hostEvents
    .listen<Finished>('download-finished', ({ path, fileName }) => {
      if (typeof path !== 'string' || !path) return
      const name = typeof fileName === 'string' && fileName ? fileName : path
      toasts.successWithAction(
        text('saved'),
        {
          label: text('showInFolder'),
          onClick: () =>
            void hostOpener.revealItemInDir(path).catch((error: unknown) => {
              toasts.error(text('notShown'), error instanceof Error && error.message ? error.message : undefined)
            }),
        },
        text('savedAs', { name }),
      )
    })
    .catch((error: unknown) => {
      watching = false
      console.warn('[downloads] cannot follow the desktop downloads:', error)
    })
  void hostEvents
    .listen<Failed>('download-failed', ({ fileName, message }) => {
      const detail = [fileName, message].filter((part) => typeof part === 'string' && part).join(': ')
      toasts.error(text('failed'), detail || undefined)
    })
    .catch(() => undefined)
}
