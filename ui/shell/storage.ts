/**
 * Guarded access to the web view's local and session storage. Storage can be
 * missing, full or refuse access (private modes, quota); every reader falls
 * back to its default and every writer fails silently, so callers never need
 * their own try/catch.
 */

function area(kind: 'local' | 'session'): Storage | null {
  try {
    if (typeof window === 'undefined') return null
    return kind === 'local' ? window.localStorage : window.sessionStorage
  } catch {
    return null
  }
}

export function readStorage(key: string, kind: 'local' | 'session' = 'local'): string | null {
  try {
    return area(kind)?.getItem(key) ?? null
  } catch {
    return null
  }
}

export function writeStorage(key: string, value: string, kind: 'local' | 'session' = 'local'): void {
  try {
    area(kind)?.setItem(key, value)
  } catch {
    // Full or unavailable storage: keep working in memory.
  }
}

export function removeStorage(key: string, kind: 'local' | 'session' = 'local'): void {
  try {
    area(kind)?.removeItem(key)
  } catch {
    // Nothing to remove when storage is unavailable.
  }
}

/** Parses a JSON entry; a missing or unreadable entry gives the fallback. */
export function readJson<T>(key: string, fallback: T, kind: 'local' | 'session' = 'local'): T {
  const raw = readStorage(key, kind)
  if (raw === null) return fallback
  try {
    return JSON.parse(raw) as T
  } catch {
    return fallback
  }
}

export function writeJson(key: string, value: unknown, kind: 'local' | 'session' = 'local'): void {
  let text: string
  try {
    text = JSON.stringify(value)
  } catch {
    return
  }
  writeStorage(key, text, kind)
}

/** Keys of the chosen storage area, for sweeps by prefix. */
export function storageKeys(kind: 'local' | 'session' = 'local'): string[] {
  try {
    const store = area(kind)
    if (!store) return []
    const keys: string[] = []
    for (let i = 0; i < store.length; i++) {
      const key = store.key(i)
      if (key !== null) keys.push(key)
    }
    return keys
  } catch {
    return []
  }
}
