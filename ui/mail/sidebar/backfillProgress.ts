/**
 * The progress of the background download of all mail, as the folder
 * sidebar draws it. The download worker publishes its observable state here
 * when it comes into being; while no worker has published one the sidebar
 * shows no progress at all.
 */
import { computed, shallowRef, type ComputedRef, type Ref } from 'vue'

export interface BackfillProgress {
  running: boolean
  completedOnce: boolean
  done: number
  total: number
  /** Slug of the folder being worked on, or empty. */
  folder: string
}

type ProgressSource = Readonly<Ref<BackfillProgress>>

// Held in a wrapper so that the worker's own ref is kept as it is, not unwrapped.
const published = shallowRef<{ source: ProgressSource } | null>(null)

/** Makes a worker's progress visible; the returned function withdraws it again. */
export function publishBackfillProgress(source: ProgressSource): () => void {
  const entry = { source }
  published.value = entry
  return () => {
    if (published.value === entry) published.value = null
  }
}

/** The published progress, or none while no worker exists. */
export function useBackfillProgress(): ComputedRef<BackfillProgress | null> {
  return computed(() => published.value?.source.value ?? null)
}

/** Whole per cent of the work done, at most 100; 0 while the total is unknown. */
export function backfillPercent(progress: Pick<BackfillProgress, 'done' | 'total'>): number {
  if (!(progress.total > 0)) return 0
  return Math.min(100, Math.max(0, Math.round((progress.done / progress.total) * 100)))
}

export type BackfillLine =
  | { kind: 'running'; text: string; percent: number }
  | { kind: 'finished'; text: string }
  | null

/** What the status line says: the running count, the finished total, or nothing. */
export function backfillLine(
  progress: BackfillProgress | null,
  texts: { saving: (done: string, total: string) => string; saved: (done: string) => string; folder: (slug: string) => string },
  formatNumber: (value: number) => string = (value) => value.toLocaleString(),
): BackfillLine {
  if (!progress) return null
  if (progress.running) {
    let text = texts.saving(formatNumber(progress.done), formatNumber(progress.total))
    if (progress.folder) text += ` · ${texts.folder(progress.folder)}`
    return { kind: 'running', text, percent: backfillPercent(progress) }
  }
  if (progress.completedOnce) return { kind: 'finished', text: texts.saved(formatNumber(progress.done)) }
  return null
}
