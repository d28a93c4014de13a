import { describe, expect, it } from 'vitest'
import type { OfflineSettings } from '@/shell/useMailboxSettings'
import { resolveOfflineMode, syncWindowDays } from './offlineMode'

describe('resolveOfflineMode', () => {
  it.each<[string, Partial<OfflineSettings> | undefined, string]>([
    ['no setting', undefined, 'recent'],
    ['a mode', { enabled: false, mode: 'full' }, 'full'],
    ['online-only mode while enabled', { enabled: true, mode: 'online-only' }, 'online-only'],
    ['enabled without a mode', { enabled: true }, 'recent'],
    ['disabled without a mode', { enabled: false }, 'online-only'],
    ['enabled that is not a boolean', { enabled: 'yes' as unknown as boolean }, 'recent'],
    ['an unknown mode', { enabled: false, mode: 'sometimes' as OfflineSettings['mode'] }, 'online-only'],
  ])('%s gives %s', (_name, offline, mode) => {
    expect(resolveOfflineMode(offline)).toBe(mode)
  })
})

describe('syncWindowDays', () => {
  it.each([
    [7, 7],
    [30, 30],
    [90, 90],
    [14, 30],
    [undefined, 30],
  ])('%s days gives %s', (days, expected) => {
    expect(syncWindowDays(days === undefined ? undefined : { syncDays: days })).toBe(expected)
  })
})
