import 'fake-indexeddb/auto'
import { describe, expect, it, vi } from 'vitest'
import { mapMessageSummary } from '@/api/summaryMapping'
import type { WireMessageSummary } from '@/api/types'
import { useMailboxSettings } from '@/shell/useMailboxSettings'
import { getOfflineStore } from './offlineStore'
import { freshMailboxId } from './testing/messageFixtures'
import { useSyncEngine } from './useSyncEngine'

const api = vi.hoisted(() => ({ getMessages: vi.fn(), getUserSettings: vi.fn(), updateUserSettings: vi.fn() }))
vi.mock('@/api/mailApiService', () => ({ mailApi: api }))

describe('useSyncEngine', () => {
  it('keeps one engine per mailbox and follows the offline setting of its settings store', async () => {
    const mailboxId = freshMailboxId('wired')
    expect(useSyncEngine(mailboxId)).toBe(useSyncEngine(mailboxId))
    expect(useSyncEngine('')).toBe(useSyncEngine(null))

    api.getMessages.mockResolvedValue({ messages: [{ filename: 'a', date: '2024-01-01T00:00:00Z' }] })
    const map = (message: WireMessageSummary) => mapMessageSummary(message, { mailboxId, folder: 'inbox' })
    const settings = useMailboxSettings(mailboxId)

    await settings.save({ offline: { enabled: false, syncDays: 30, downloadAttachments: false } })
    await (await useSyncEngine(mailboxId).loadFolder('inbox', 'INBOX', { mapApiMessage: map })).hydrate
    expect(await getOfflineStore(mailboxId).getMessage('a')).toBeUndefined()

    await settings.save({ offline: { enabled: true, syncDays: 30, downloadAttachments: false } })
    await (await useSyncEngine(mailboxId).loadFolder('inbox', 'INBOX', { mapApiMessage: map })).written
    expect(await getOfflineStore(mailboxId).getMessage('a')).toMatchObject({ mailboxId })
    expect(api.getMessages).toHaveBeenCalledWith(mailboxId, { folder: 'INBOX', page: 1, perPage: 500 })
  })
})
