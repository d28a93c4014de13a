import { afterEach, describe, expect, it, vi } from 'vitest'
import { REFRESH_TICK_MS, useRefreshTick } from './useRefreshTick'

function setVisibility(state: 'visible' | 'hidden') {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state })
}

describe('refresh tick', () => {
  afterEach(() => {
    vi.useRealTimers()
    setVisibility('visible')
  })

  it.each([
    ['the change feed decides with the whole mailbox on the desktop', 'visible', true, true, 'feed'],
    ['a full refresh runs otherwise', 'visible', true, false, 'refresh'],
    ['nothing runs while the page is hidden', 'hidden', true, false, 'none'],
    ['nothing runs before the folder counts have loaded', 'visible', false, false, 'none'],
  ] as const)('%s', async (_name, visibility, ready, feed, expected) => {
    vi.useFakeTimers()
    setVisibility(visibility)
    const tasks = {
      ready: () => ready,
      useChangeFeed: () => feed,
      checkChangeFeed: vi.fn(async () => undefined),
      fullRefresh: vi.fn(async () => undefined),
      loadQuota: vi.fn(async () => undefined),
      pollNotifications: vi.fn(async () => undefined),
      notificationPollMs: 60_000,
    }
    const tick = useRefreshTick(tasks)
    tick.start()
    await vi.advanceTimersByTimeAsync(REFRESH_TICK_MS)
    tick.stop()
    expect(tasks.checkChangeFeed).toHaveBeenCalledTimes(expected === 'feed' ? 1 : 0)
    expect(tasks.fullRefresh).toHaveBeenCalledTimes(expected === 'refresh' ? 1 : 0)
    expect(tasks.loadQuota).toHaveBeenCalledTimes(expected === 'none' ? 0 : 1)
  })

  it('runs at once when the page becomes visible again, and stops with the view', async () => {
    setVisibility('visible')
    const fullRefresh = vi.fn(async () => undefined)
    const tick = useRefreshTick({
      ready: () => true,
      useChangeFeed: () => false,
      checkChangeFeed: async () => undefined,
      fullRefresh,
      loadQuota: async () => undefined,
      pollNotifications: async () => undefined,
      notificationPollMs: 60_000,
    })
    tick.start()
    document.dispatchEvent(new Event('visibilitychange'))
    await Promise.resolve()
    expect(fullRefresh).toHaveBeenCalledTimes(1)
    tick.stop()
    document.dispatchEvent(new Event('visibilitychange'))
    await Promise.resolve()
    expect(fullRefresh).toHaveBeenCalledTimes(1)
  })
})
