import { afterEach, describe, expect, it, vi } from 'vitest'
import { registerServiceWorker } from './serviceWorker'

function withServiceWorker(register: ReturnType<typeof vi.fn>): void {
  Object.defineProperty(navigator, 'serviceWorker', { configurable: true, value: { register } })
}

afterEach(() => {
  Reflect.deleteProperty(navigator, 'serviceWorker')
  vi.unstubAllGlobals()
})

describe('registerServiceWorker', () => {
  it.each([
    // The service answers unknown paths with the page itself: that is not a worker.
    ['the page served in its place', 200, 'text/html; charset=utf-8', false],
    ['a missing script', 404, 'text/plain', false],
    ['a worker script', 200, 'text/javascript', true],
    ['a worker script with a charset', 200, 'application/javascript; charset=utf-8', true],
  ])('registers for %s: %s', async (_case, status, contentType, registered) => {
    const register = vi.fn(async () => ({ scope: '/' }))
    withServiceWorker(register)
    vi.stubGlobal('fetch', vi.fn(async () => new Response('', { status, headers: { 'Content-Type': contentType } })))
    const registration = await registerServiceWorker()
    expect(register.mock.calls).toEqual(registered ? [['/sw.js']] : [])
    expect(registration !== null).toBe(registered)
  })

  it('logs a failed registration and carries on', async () => {
    withServiceWorker(vi.fn(async () => Promise.reject(new Error('insecure origin'))))
    vi.stubGlobal('fetch', vi.fn(async () => new Response('', { headers: { 'Content-Type': 'text/javascript' } })))
    const warned = vi.spyOn(console, 'warn').mockImplementation(() => {})
    expect(await registerServiceWorker()).toBeNull()
    expect(warned).toHaveBeenCalledWith('[updater] service worker registration failed:', expect.any(Error))
  })
})
