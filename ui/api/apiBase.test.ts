import { afterEach, describe, expect, it, vi } from 'vitest'
import { apiBase } from './apiBase'

afterEach(() => {
  delete window.__QUORVEL_API_BASE__
  delete window.__QUORVEL_HOST__
  vi.unstubAllEnvs()
})

describe('apiBase', () => {
  it.each([
    [
      'the test build global, first of all',
      { injected: 'http://127.0.0.1:9999//', env: 'https://api.example/', desktop: true },
      'http://127.0.0.1:9999',
    ],
    ['the build constant when set', { env: 'https://api.example/', desktop: true }, 'https://api.example'],
    ['the local service in the desktop host', { env: '', desktop: true }, 'http://127.0.0.1:7010'],
    ['the page origin in a browser', { env: '', desktop: false }, window.location.origin],
  ])('uses %s', (_, setup, expected) => {
    if ('injected' in setup) window.__QUORVEL_API_BASE__ = setup.injected
    vi.stubEnv('VITE_API_BASE', setup.env)
    if (setup.desktop) window.__QUORVEL_HOST__ = { invoke: () => Promise.resolve(null) }
    expect(apiBase()).toBe(expected)
  })
})
