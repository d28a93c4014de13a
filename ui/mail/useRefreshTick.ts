/**
 * The mail view's timers: the refresh tick (also run when the page becomes
 * visible again), the quota and the new-mail poll. They live as long as the
 * view.
 */
export const REFRESH_TICK_MS = 30_000
export const QUOTA_REFRESH_MS = 300_000

export interface RefreshTickTasks {
  /** Whether a mailbox is active and its folder counts have loaded. */
  ready: () => boolean
  /** On the desktop with the whole mailbox kept locally the change feed decides. */
  useChangeFeed: () => boolean
  checkChangeFeed: () => Promise<void>
  fullRefresh: () => Promise<void>
  loadQuota: () => Promise<void>
  pollNotifications: () => Promise<void>
  notificationPollMs: number
}

function pageVisible(): boolean {
  return typeof document === 'undefined' || document.visibilityState !== 'hidden'
}

export function useRefreshTick(tasks: RefreshTickTasks) {
  const timers: Array<ReturnType<typeof setInterval>> = []

  async function tick(): Promise<void> {
    if (!pageVisible() || !tasks.ready()) return
    await Promise.all([tasks.useChangeFeed() ? tasks.checkChangeFeed() : tasks.fullRefresh(), tasks.loadQuota()])
  }

  function onVisibility(): void {
    if (pageVisible()) void tick()
  }

  function start(): void {
    stop()
    timers.push(setInterval(() => void tasks.loadQuota(), QUOTA_REFRESH_MS))
    timers.push(setInterval(() => void tick(), REFRESH_TICK_MS))
    timers.push(
      setInterval(() => {
        if (tasks.ready()) void tasks.pollNotifications()
      }, tasks.notificationPollMs),
    )
    document.addEventListener('visibilitychange', onVisibility)
  }

  function stop(): void {
    for (const timer of timers.splice(0)) clearInterval(timer)
    document.removeEventListener('visibilitychange', onVisibility)
  }

  return { start, stop, tick }
}
