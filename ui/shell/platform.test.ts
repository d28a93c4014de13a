import { afterEach, describe, expect, it } from 'vitest'
import type { PhoneShell } from './phoneShell'
import { isDesktop, isNativePhone, platform, type Platform } from './platform'

function phoneReporting(getPlatform: () => string): PhoneShell {
  return { getPlatform } as PhoneShell
}

afterEach(() => {
  delete window.__QUORVEL_HOST__
  delete window.__QUORVEL_PHONE__
})

describe('platform detection', () => {
  it.each<[string, boolean, (() => string) | null, Platform]>([
    ['nothing injected', false, null, 'web'],
    ['the host bridge', true, null, 'desktop'],
    ['the host bridge wins over a phone shell', true, () => 'ios', 'desktop'],
    ['a phone shell on iOS', false, () => 'ios', 'ios'],
    ['a phone shell on Android', false, () => 'android', 'android'],
    ['a phone shell running as a web page', false, () => 'web', 'web'],
    ['a phone shell that fails to answer', false, () => {
      throw new Error('plugin missing')
    }, 'web'],
  ])('%s', (_case, hostBridge, phonePlatform, expected) => {
    if (hostBridge) window.__QUORVEL_HOST__ = { invoke: () => Promise.resolve(null) }
    if (phonePlatform) window.__QUORVEL_PHONE__ = phoneReporting(phonePlatform)
    expect(platform()).toBe(expected)
    expect(isDesktop()).toBe(expected === 'desktop')
    expect(isNativePhone()).toBe(expected === 'ios' || expected === 'android')
  })
})
