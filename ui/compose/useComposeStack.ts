/**
 * The application's open compose windows, oldest first. The list is mirrored
 * in local storage on every change so the same windows come back with their
 * last content after a restart.
 */
import { ref, watch, type Ref } from 'vue'
import { readStorage, writeStorage } from '@/shell/storage'
import { COMPOSE_NEXT_ID_KEY, COMPOSE_WINDOWS_KEY, registerComposeWindowCloser } from '@/session/composeWindows'
import type { ComposeContext, ComposeWindowRecord } from './composeContext'

export interface ComposeStack {
  windows: Ref<ComposeWindowRecord[]>
  open(context: ComposeContext): number
  close(id: number): void
  closeAll(): void
  minimize(id: number): void
  restore(id: number): void
  toggleMaximize(id: number): void
  find(id: number): ComposeWindowRecord | undefined
  /** Merges fields into a window's context; a window closed meanwhile is left alone. */
  updateContext(id: number, fields: Partial<ComposeContext>): void
  /** Stops mirroring to storage and detaches from the account switcher. */
  dispose(): void
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/** The stored windows that can still be shown: a numeric id and a mailbox each, ids unique. */
export function readStoredWindows(raw: string | null): ComposeWindowRecord[] {
  if (raw === null) return []
  let parsed: unknown
  try {
    parsed = JSON.parse(raw)
  } catch {
    return []
  }
  if (!Array.isArray(parsed)) return []
  const seen = new Set<number>()
  const kept: ComposeWindowRecord[] = []
  for (const element of parsed) {
    if (!isRecord(element) || !isRecord(element.context)) continue
    const { id, context } = element
    if (typeof id !== 'number' || !Number.isFinite(id) || seen.has(id)) continue
    if (typeof context.mailboxId !== 'string') continue
    seen.add(id)
    const maximized = element.maximized === true
    kept.push({
      id,
      context: context as unknown as ComposeContext,
      minimized: element.minimized === true && !maximized,
      maximized,
    })
  }
  return kept
}

/** The next id: never below a stored counter, and above every kept window. */
export function readNextId(raw: string | null, windows: readonly ComposeWindowRecord[]): number {
  const stored = raw === null ? NaN : parseInt(raw, 10)
  const counter = Number.isFinite(stored) && stored > 0 ? stored : 1
  return Math.max(counter, ...windows.map((record) => record.id + 1), 1)
}

function copyContext(context: ComposeContext): ComposeContext {
  return JSON.parse(JSON.stringify(context)) as ComposeContext
}

export function createComposeStack(): ComposeStack {
  const windows = ref<ComposeWindowRecord[]>(readStoredWindows(readStorage(COMPOSE_WINDOWS_KEY)))
  const nextId = ref(readNextId(readStorage(COMPOSE_NEXT_ID_KEY), windows.value))

  function persist(): void {
    let text: string
    try {
      text = JSON.stringify(windows.value)
    } catch {
      return
    }
    writeStorage(COMPOSE_WINDOWS_KEY, text)
    writeStorage(COMPOSE_NEXT_ID_KEY, String(nextId.value))
  }

  // Synchronous, so a sign-out that removes the stored copy right after closing
  // every window is not overwritten by a late write.
  const stopMirror = watch([windows, nextId], persist, { deep: true, flush: 'sync' })

  function find(id: number): ComposeWindowRecord | undefined {
    return windows.value.find((record) => record.id === id)
  }

  function open(context: ComposeContext): number {
    const id = nextId.value
    nextId.value = id + 1
    windows.value.push({ id, context: copyContext(context), minimized: false, maximized: false })
    return id
  }

  function close(id: number): void {
    if (!find(id)) return
    windows.value = windows.value.filter((record) => record.id !== id)
  }

  function closeAll(): void {
    if (windows.value.length > 0) windows.value = []
  }

  function minimize(id: number): void {
    const record = find(id)
    if (!record) return
    record.minimized = true
    record.maximized = false
  }

  function restore(id: number): void {
    const record = find(id)
    if (record) record.minimized = false
  }

  function toggleMaximize(id: number): void {
    const record = find(id)
    if (!record) return
    record.maximized = !record.maximized
    if (record.maximized) record.minimized = false
  }

  function updateContext(id: number, fields: Partial<ComposeContext>): void {
    const record = find(id)
    if (record) record.context = { ...record.context, ...fields }
  }

  const stopCloser = registerComposeWindowCloser(closeAll)

  return {
    windows,
    open,
    close,
    closeAll,
    minimize,
    restore,
    toggleMaximize,
    find,
    updateContext,
    dispose() {
      stopMirror()
      stopCloser()
    },
  }
}

let shared: ComposeStack | null = null

/** The one stack of the application, read from storage on first use. */
export function useComposeStack(): ComposeStack {
  if (!shared) shared = createComposeStack()
  return shared
}
