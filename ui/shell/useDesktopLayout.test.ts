import { afterEach, describe, expect, it, vi } from 'vitest'
import type { PhoneShell } from './phoneShell'

type Setting = 'desktop' | 'android' | 'web'

async function loadLayout(setting: Setting, address: string, stored: string | null) {
  vi.resetModules()
  localStorage.clear()
  window.history.replaceState(null, '', address)
  if (stored !== null) localStorage.setItem('quorvel.desktopLayout', stored)
  if (setting === 'desktop') window.__QUORVEL_HOST__ = { invoke: () => Promise.resolve(null) }
  if (setting === 'android') window.__QUORVEL_PHONE__ = { getPlatform: () => 'android' } as PhoneShell
  const module = await import('./useDesktopLayout')
  module.applyDesktopLayout()
  return module.useDesktopLayout()
}

const marker = () => document.documentElement.getAttribute('data-layout')

afterEach(() => {
  delete window.__QUORVEL_HOST__
  delete window.__QUORVEL_PHONE__
  document.documentElement.removeAttribute('data-layout')
  window.history.replaceState(null, '', '/')
})

describe('effective desktop layout', () => {
  it.each([
    // platform, address, stored, layout, <html data-layout>, available, selectable
    ['desktop', '/', 'modern', 'native', 'native', true, ['native']],
    ['desktop', '/', null, 'native', 'native', true, ['native']],
    ['web', '/', 'modern', 'modern', 'modern', true, ['standard', 'classic', 'modern']],
    ['web', '/', 'classic', 'classic', 'classic', true, ['standard', 'classic', 'modern']],
    ['web', '/', null, 'standard', null, true, ['standard', 'classic', 'modern']],
    ['web', '/', 'tiles', 'standard', null, true, ['standard', 'classic', 'modern']],
    ['web', '/webmail?shell=phone', 'modern', 'standard', null, false, []],
    ['android', '/', 'classic', 'standard', null, false, []],
  ] as const)('%s at %s with %s stored: %s', async (setting, address, stored, layout, attribute, available, selectable) => {
    const desktopLayout = await loadLayout(setting, address, stored)
    expect(desktopLayout.layout.value).toBe(layout)
    expect(marker()).toBe(attribute)
    expect(desktopLayout.available.value).toBe(available)
    expect(desktopLayout.selectableLayouts.value).toEqual(selectable)
  })

  it('stores and applies a chosen layout; "standard" removes the marker', async () => {
    const desktopLayout = await loadLayout('web', '/', null)
    desktopLayout.setLayout('modern')
    expect(marker()).toBe('modern')
    expect(localStorage.getItem('quorvel.desktopLayout')).toBe('modern')
    desktopLayout.setLayout('standard')
    expect(marker()).toBeNull()
    expect(desktopLayout.layout.value).toBe('standard')
  })

  it('keeps the phone-shell decision made at load when the address later loses its query', async () => {
    const desktopLayout = await loadLayout('web', '/?shell=phone', 'modern')
    window.history.replaceState(null, '', '/webmail/login')
    desktopLayout.setLayout('classic')
    expect(desktopLayout.layout.value).toBe('standard')
    expect(marker()).toBeNull()
  })
})
