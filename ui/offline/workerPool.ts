/**
 * Runs a task over a list with a fixed number of workers; each worker takes
 * the next item in list order until none is left. A failing task does not
 * stop its worker: background prefetches ignore single failures.
 */
export async function runWorkerPool<T>(
  items: readonly T[],
  workers: number,
  task: (item: T) => Promise<unknown>,
): Promise<void> {
  let next = 0
  async function worker(): Promise<void> {
    while (next < items.length) {
      const item = items[next++] as T
      try {
        await task(item)
      } catch {
        // Prefetch is best effort: the item is simply fetched again when opened.
      }
    }
  }
  const count = Math.max(1, Math.min(workers, items.length))
  await Promise.all(Array.from({ length: count }, () => worker()))
}
