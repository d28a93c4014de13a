import 'fake-indexeddb/auto'
import { describe, expect, it, vi } from 'vitest'
import type { OfflineMode } from '@/shell/useMailboxSettings'
import { evictOldMessages } from './eviction'
import { getOfflineStore, type OfflineStore } from './offlineStore'
import { daysAgo, freshMailboxId, summary } from './testing/messageFixtures'
import { writeVersionTwoDatabase } from './testing/versionTwoDatabase'

const NOW = Date.UTC(2024, 5, 30, 12)

const SEED = [
  summary('inbox-31d', { folder: 'inbox', receivedAt: daysAgo(31, NOW) }),
  summary('inbox-29d', { folder: 'inbox', receivedAt: daysAgo(29, NOW) }),
  summary('inbox-1960', { folder: 'inbox', receivedAt: '1960-05-01T00:00:00Z' }),
  summary('trash-60d', { folder: 'trash', receivedAt: daysAgo(60, NOW) }),
  summary('custom-1y', { folder: 'projects', receivedAt: daysAgo(365, NOW) }),
  summary('undated', { folder: 'sent', receivedAt: 'not a date' }),
  summary('epoch', { folder: 'archive', receivedAt: new Date(0).toISOString() }),
]

/**
 * The same records either written by this build (read through the ordered
 * index) or left by a version-2 build before the order-key fill (read the
 * whole-folder way): both must choose the same records.
 */
async function seeded(writer: 'current' | 'version 2' = 'current'): Promise<OfflineStore> {
  const mailbox = freshMailboxId()
  if (writer === 'version 2') {
    await writeVersionTwoDatabase(mailbox, { messages: SEED.map((message) => ({ ...message, id: message._id })) })
  }
  const store = getOfflineStore(mailbox)
  if (writer === 'current') await store.putMessages(SEED)
  await store.putBody('inbox-31d', { text: 'old body' })
  return store
}

describe('evictOldMessages', () => {
  it.each<{ mode: OfflineMode; days: number; removed: string[]; writer?: 'version 2' }>([
    { mode: 'recent', days: 30, removed: ['inbox-31d', 'inbox-1960', 'trash-60d'] },
    { mode: 'recent', days: 30, removed: ['inbox-31d', 'inbox-1960', 'trash-60d'], writer: 'version 2' },
    { mode: 'recent', days: 7, removed: ['inbox-29d', 'inbox-31d', 'inbox-1960', 'trash-60d'] },
    { mode: 'recent', days: 7, removed: ['inbox-29d', 'inbox-31d', 'inbox-1960', 'trash-60d'], writer: 'version 2' },
    { mode: 'online-only', days: 90, removed: ['inbox-1960'] },
    { mode: 'full', days: 30, removed: [] },
    { mode: 'recent', days: 0, removed: [] },
    { mode: 'recent', days: -5, removed: [] },
  ])('$mode with a window of $days days removes $removed ($writer)', async ({ mode, days, removed, writer }) => {
    const store = await seeded(writer)
    const before = (await Promise.all(['inbox', 'sent', 'trash', 'archive', 'projects'].map(store.getMessagesByFolder))).flat()
    expect(await evictOldMessages(store, mode, days, NOW)).toBe(removed.length)
    const after = (await Promise.all(['inbox', 'sent', 'trash', 'archive', 'projects'].map(store.getMessagesByFolder))).flat()
    const gone = before.filter((m) => !after.some((kept) => kept.id === m.id)).map((m) => m.id)
    expect(gone.sort()).toEqual([...removed].sort())
    if (removed.includes('inbox-31d')) expect(await store.getBody('inbox-31d')).toBeUndefined()
  })

  it('goes on with the other folders when one cannot be read', async () => {
    const store = await seeded()
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    const failing: OfflineStore = {
      ...store,
      getIdsOlderThan: (folder, cutOff) =>
        folder === 'inbox' ? Promise.reject(new Error('broken index')) : store.getIdsOlderThan(folder, cutOff),
    }
    expect(await evictOldMessages(failing, 'recent', 30, NOW)).toBe(1)
    expect(warn).toHaveBeenCalledWith('[mail/sync] eviction folder scan failed:', 'inbox', expect.any(Error))
    expect(await store.getMessage('trash-60d')).toBeUndefined()
  })

  it('does nothing without IndexedDB', async () => {
    vi.stubGlobal('indexedDB', undefined)
    expect(await evictOldMessages(getOfflineStore(freshMailboxId()), 'recent', 30, NOW)).toBe(0)
    vi.unstubAllGlobals()
  })
})
