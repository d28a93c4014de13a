import { beforeEach, describe, expect, it, vi } from 'vitest'
import type { ChangeFeed } from '@/api/types'
import { changeStateKey, checkChangeFeed } from './changeFeed'

const MAILBOX = 'mbx-feed'

describe('change-feed check', () => {
  beforeEach(() => localStorage.clear())

  it.each<[string, string | null, ChangeFeed | Error, boolean, string | null]>([
    ['without a stored state only stores it and reloads', null, { state: 's1', created: ['x'] }, true, 's1'],
    ['stores the new state and reloads on changes', 's1', { newState: 's2', updated: ['m1'] }, true, 's2'],
    ['reloads when more changes wait', 's1', { newState: 's2', hasMoreChanges: true }, true, 's2'],
    ['reloads on a resync', 's1', { newState: 's3', resync: true }, true, 's3'],
    ['stays quiet when nothing changed', 's1', { newState: 's1', created: [], updated: [], destroyed: [] }, false, 's1'],
    ['reloads when the feed fails', 's1', new Error('offline'), true, 's1'],
  ])('%s', async (_name, stored, answer, reloads, storedAfter) => {
    if (stored) localStorage.setItem(changeStateKey(MAILBOX), stored)
    const getChangesSince = vi.fn(async () => {
      if (answer instanceof Error) throw answer
      return answer
    })
    // The state must already be stored when the reload starts.
    const seenByRefresh: Array<string | null> = []
    const fullRefresh = vi.fn(async () => {
      seenByRefresh.push(localStorage.getItem(changeStateKey(MAILBOX)))
    })
    await checkChangeFeed({ getChangesSince }, MAILBOX, fullRefresh)
    expect(getChangesSince).toHaveBeenCalledWith(MAILBOX, stored ?? undefined)
    expect(fullRefresh).toHaveBeenCalledTimes(reloads ? 1 : 0)
    expect(localStorage.getItem(changeStateKey(MAILBOX))).toBe(storedAfter)
    if (reloads) expect(seenByRefresh).toEqual([storedAfter])
  })
})
