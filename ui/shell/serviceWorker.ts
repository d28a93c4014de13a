/**
 * Registers the web build's service worker. Servers of this interface answer
 * unknown paths with the page itself, so the script is only registered when
 * the build really ships one: a JavaScript answer at /sw.js.
 */
export async function registerServiceWorker(): Promise<ServiceWorkerRegistration | null> {
  if (typeof navigator === 'undefined' || !('serviceWorker' in navigator)) return null
  try {
    const probe = await fetch('/sw.js', { cache: 'no-store' })
    const type = probe.headers.get('content-type') ?? ''
    if (!probe.ok || !/javascript/i.test(type)) return null
    return await navigator.serviceWorker.register('/sw.js')
  } catch (error) {
    console.warn('[updater] service worker registration failed:', error)
    return null
  }
}
