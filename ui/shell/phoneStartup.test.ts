import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { Router } from 'vue-router'
import type { BackButtonEvent, PhoneShell } from './phoneShell'
import { runPhoneStartup } from './phoneStartup'

/** A phone shell that records every call and lets the test raise its native events. */
function fakeShell(failing = false) {
  const calls: [string, unknown][] = []
  const handlers: { back?: (event: BackButtonEvent) => void; appState?: (active: boolean) => void } = {}
  const record = (name: string) => (argument?: unknown) => {
    calls.push([name, argument])
    if (failing) throw new Error(`${name} is not available`)
  }
  const shell: PhoneShell = {
    getPlatform: () => 'android',
    setStatusBarTheme: record('setStatusBarTheme'),
    setStatusBarOverlaysPage: record('setStatusBarOverlaysPage'),
    setStatusBarBackground: record('setStatusBarBackground'),
    onBackButton: (handler) => {
      handlers.back = handler
      return record('onBackButton')()
    },
    onAppStateChange: (handler) => {
      handlers.appState = handler
      return record('onAppStateChange')()
    },
    minimizeApp: failing ? () => Promise.reject(new Error('no')) : record('minimizeApp'),
    createNotificationChannel: record('createNotificationChannel'),
    hideSplashScreen: () => {
      calls.push(['hideSplashScreen', undefined])
      return failing ? Promise.reject(new Error('no splash')) : undefined
    },
  }
  const named = (name: string) => calls.filter(([call]) => call === name).map(([, argument]) => argument)
  return { shell, calls, handlers, named }
}

const router = { back: vi.fn() } as unknown as Router & { back: ReturnType<typeof vi.fn> }

beforeEach(() => {
  document.head.innerHTML = '<meta name="viewport" content="width=device-width, initial-scale=1.0">'
  document.documentElement.classList.remove('dark')
  router.back.mockReset()
})
afterEach(() => document.documentElement.classList.remove('dark'))

describe('runPhoneStartup', () => {
  it('sets up an Android phone: viewport, status bar, back button, resume, channel and splash', async () => {
    const { shell, handlers, named } = fakeShell()
    runPhoneStartup(shell, 'android', router)

    expect(document.querySelector('meta[name="viewport"]')?.getAttribute('content')).toContain('user-scalable=no')
    expect(named('setStatusBarOverlaysPage')).toEqual([false])
    expect(named('setStatusBarTheme')).toEqual(['light'])
    expect(named('setStatusBarBackground')).toEqual(['#ffffff'])

    document.documentElement.classList.add('dark')
    await new Promise((done) => setTimeout(done, 0))
    expect(named('setStatusBarTheme')).toEqual(['light', 'dark'])
    expect(named('setStatusBarBackground')).toEqual(['#ffffff', '#191d26'])

    handlers.back?.({ canGoBack: true })
    expect(router.back).toHaveBeenCalledTimes(1)
    handlers.back?.({ canGoBack: false })
    expect(named('minimizeApp')).toHaveLength(1)
    expect(router.back).toHaveBeenCalledTimes(1)

    const visibility = vi.fn()
    document.addEventListener('visibilitychange', visibility)
    handlers.appState?.(false)
    handlers.appState?.(true)
    expect(visibility).toHaveBeenCalledTimes(1)
    document.removeEventListener('visibilitychange', visibility)

    expect(named('createNotificationChannel')).toEqual([
      {
        id: 'quorvel-mail',
        name: 'New mail',
        description: 'New message notifications',
        importance: 4,
        visibility: 1,
        vibration: true,
      },
    ])
    expect(named('hideSplashScreen')).toHaveLength(1)
  })

  it('leaves the bar background and the notification channel to Android', () => {
    const { shell, named } = fakeShell()
    runPhoneStartup(shell, 'ios', router)
    expect(named('setStatusBarTheme')).toEqual(['light'])
    expect(named('setStatusBarOverlaysPage')).toEqual([])
    expect(named('setStatusBarBackground')).toEqual([])
    expect(named('createNotificationChannel')).toEqual([])
    expect(named('hideSplashScreen')).toHaveLength(1)
  })

  it('runs every step even when each native call throws or rejects', async () => {
    const { shell, handlers, calls } = fakeShell(true)
    const unhandled = vi.fn()
    process.on('unhandledRejection', unhandled)
    expect(() => runPhoneStartup(shell, 'android', router)).not.toThrow()
    expect(calls.map(([name]) => name)).toEqual([
      'setStatusBarOverlaysPage',
      'setStatusBarTheme',
      'setStatusBarBackground',
      'onBackButton',
      'onAppStateChange',
      'createNotificationChannel',
      'hideSplashScreen',
    ])
    expect(() => handlers.back?.({ canGoBack: false })).not.toThrow()
    await new Promise((done) => setTimeout(done, 0))
    process.off('unhandledRejection', unhandled)
    expect(unhandled).not.toHaveBeenCalled()
  })
})
