import { flushPromises } from '@vue/test-utils'
import { readFileSync } from 'node:fs'
import { resolve } from 'node:path'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'

/** A colour-scheme query whose answer the test flips, as the system would. */
function fakeSystemScheme(prefersDark: boolean) {
  const listeners = new Set<(event: MediaQueryListEvent) => void>()
  const query = {
    matches: prefersDark,
    media: '(prefers-color-scheme: dark)',
    addEventListener: (_type: string, listener: (event: MediaQueryListEvent) => void) => listeners.add(listener),
    removeEventListener: (_type: string, listener: (event: MediaQueryListEvent) => void) => listeners.delete(listener),
    addListener: (listener: (event: MediaQueryListEvent) => void) => listeners.add(listener),
  }
  return {
    matchMedia: vi.fn(() => query as unknown as MediaQueryList),
    listeners,
    set(dark: boolean) {
      query.matches = dark
      for (const listener of listeners) listener({ matches: dark } as MediaQueryListEvent)
    },
  }
}

function fakeStorage(values: Record<string, string>, failing = false) {
  return {
    getItem(key: string) {
      if (failing) throw new DOMException('denied', 'SecurityError')
      return Object.prototype.hasOwnProperty.call(values, key) ? values[key] : null
    },
  }
}

describe('pre-paint theme script of the page', () => {
  const pagesDir = resolve(__dirname, '..')
  const indexHtml = readFileSync(resolve(pagesDir, 'index.html'), 'utf8')
  const head = indexHtml.slice(0, indexHtml.indexOf('</head>'))
  const inline = /<script>([\s\S]*?)<\/script>/.exec(head)?.[1] ?? ''

  function runPrePaint(stored: string | null, systemDark: boolean, storageFails = false): boolean {
    const classes = new Set<string>()
    const documentStub = { documentElement: { classList: { add: (name: string) => classes.add(name) } } }
    const windowStub = { matchMedia: () => ({ matches: systemDark }) }
    const storage = fakeStorage(stored === null ? {} : { 'quorvel.theme': stored }, storageFails)
    new Function('localStorage', 'window', 'document', inline)(storage, windowStub, documentStub)
    return classes.has('dark')
  }

  it('is a plain inline script ahead of every other script', () => {
    expect(inline).toContain("localStorage.getItem('quorvel.theme')")
    expect(head.indexOf('<script>')).toBe(head.indexOf('<script'))
    expect(indexHtml).toContain('<meta name="referrer" content="no-referrer" />')
  })

  it.each([
    // stored, system prefers dark, dark on the first frame
    [null, true, true],
    [null, false, false],
    ['system', true, true],
    ['system', false, false],
    ['dark', false, true],
    ['light', true, false],
    // An unknown value is treated as "system" later, but the first frame stays light.
    ['sepia', true, false],
  ] as const)('stored %s with a dark system %s gives dark %s', (stored, systemDark, dark) => {
    expect(runPrePaint(stored, systemDark)).toBe(dark)
  })

  it('ignores a storage that throws', () => {
    expect(() => runPrePaint('dark', true, true)).not.toThrow()
    expect(runPrePaint('dark', true, true)).toBe(false)
  })
})

describe('useTheme', () => {
  let system: ReturnType<typeof fakeSystemScheme>

  async function loadTheme(stored: string | null, systemDark: boolean) {
    vi.resetModules()
    if (stored !== null) localStorage.setItem('quorvel.theme', stored)
    system = fakeSystemScheme(systemDark)
    vi.stubGlobal('matchMedia', system.matchMedia)
    const { useTheme } = await import('./useTheme')
    const theme = useTheme()
    theme.initTheme()
    return theme
  }

  const hasDarkClass = () => document.documentElement.classList.contains('dark')

  beforeEach(() => {
    localStorage.clear()
    document.documentElement.classList.remove('dark')
  })
  afterEach(() => vi.unstubAllGlobals())

  it.each([
    [null, true, 'system', true],
    ['system', false, 'system', false],
    ['dark', false, 'dark', true],
    ['light', true, 'light', false],
    ['sepia', true, 'system', true],
  ] as const)('stored %s with a dark system %s: preference %s, dark %s', async (stored, systemDark, preference, dark) => {
    const theme = await loadTheme(stored, systemDark)
    expect(theme.preference.value).toBe(preference)
    expect(theme.isDark.value).toBe(dark)
    expect(hasDarkClass()).toBe(dark)
  })

  it('follows a change of the system scheme at once while on "system", and only then', async () => {
    const theme = await loadTheme(null, true)
    system.set(false)
    expect(hasDarkClass()).toBe(false)
    system.set(true)
    expect(hasDarkClass()).toBe(true)

    theme.setPreference('light')
    system.set(true)
    expect(hasDarkClass()).toBe(false)
  })

  it('stores and applies a new preference; initialising again changes nothing', async () => {
    const theme = await loadTheme('light', false)
    theme.setPreference('dark')
    expect(localStorage.getItem('quorvel.theme')).toBe('dark')
    expect(hasDarkClass()).toBe(true)

    theme.initTheme()
    expect(theme.preference.value).toBe('dark')
    expect(system.listeners.size).toBe(1)
  })

  it('hands the choice to the desktop window, and "system" back to the desktop', async () => {
    const themes: unknown[] = []
    Object.defineProperty(window, '__QUORVEL_HOST__', {
      configurable: true,
      value: {
        invoke: async (service: string, operation: string, args: { theme?: unknown } = {}) => {
          if (service === 'window' && operation === 'set_theme') themes.push(args.theme)
          return null
        },
      },
    })
    try {
      const theme = await loadTheme('dark', false)
      await flushPromises()
      theme.setPreference('system')
      await flushPromises()
      theme.setPreference('light')
      await flushPromises()
      expect(themes).toEqual(['dark', null, 'light'])
    } finally {
      delete (window as { __QUORVEL_HOST__?: unknown }).__QUORVEL_HOST__
    }
  })
})
