import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { HOST_EVENT } from './hostBridge'

interface Call {
  service: string
  operation: string
  args: Record<string, unknown>
}

/** Stands in for the desktop host: listener ids by event name, opener calls recorded. */
function installHost(revealFails = false): Call[] {
  const calls: Call[] = []
  const ids: Record<string, number> = { 'download-finished': 1, 'download-failed': 2 }
  Object.defineProperty(window, '__QUORVEL_HOST__', {
    configurable: true,
    value: {
      invoke: async (service: string, operation: string, args: Record<string, unknown> = {}) => {
        calls.push({ service, operation, args })
        if (service === 'event' && operation === 'listen') return ids[String(args.event)]
        if (service === 'opener' && revealFails) throw new Error('not permitted')
        return null
      },
    },
  })
  return calls
}

afterEach(() => {
  delete (window as { __QUORVEL_HOST__?: unknown }).__QUORVEL_HOST__
})

/** Fresh modules (the watch is set up once per page), watching in `locale`. */
async function watching(locale = 'en') {
  vi.resetModules()
  const [{ watchDesktopDownloads }, { setLocale }, { useToasts }] = await Promise.all([
    import('./downloadNotices'),
    import('./i18n'),
    import('./useToasts'),
  ])
  setLocale(locale)
  watchDesktopDownloads()
  await flushPromises()
  return useToasts()
}

function report(event: string, id: number, payload: unknown): void {
  window.dispatchEvent(new CustomEvent(HOST_EVENT, { detail: { event, id, payload } }))
}

describe('desktop download notices', () => {
  it('say where a saved download went and show it in its folder on request', async () => {
    const calls = installHost()
    const toasts = await watching()
    report('download-finished', 1, { path: '/home/u/Downloads/report (1).pdf', fileName: 'report (1).pdf' })
    const [toast] = toasts.toasts.value
    expect(toast).toMatchObject({ type: 'success', title: 'Download saved', message: 'report (1).pdf is in your Downloads folder' })
    toast!.action!.onClick()
    await flushPromises()
    expect(calls.at(-1)).toEqual({
      service: 'opener',
      operation: 'reveal_item_in_dir',
      args: { path: '/home/u/Downloads/report (1).pdf' },
    })
  })

  it('report a failed download and a folder that cannot be shown, in the active language', async () => {
    installHost(true)
    const toasts = await watching('de')
    report('download-failed', 2, { fileName: 'a.zip', message: 'No space left' })
    report('download-finished', 1, { path: '/home/u/Downloads/b.txt', fileName: 'b.txt' })
    const shown = toasts.toasts.value
    expect(shown.map((toast) => [toast.type, toast.title, toast.message])).toEqual([
      ['error', 'Download fehlgeschlagen', 'a.zip: No space left'],
      ['success', 'Download gespeichert', 'b.txt liegt in deinem Download-Ordner'],
    ])
    shown[1]!.action!.onClick()
    await flushPromises()
    expect(toasts.toasts.value.at(-1)).toMatchObject({ type: 'error', title: 'Ordner konnte nicht geöffnet werden' })
  })
})
