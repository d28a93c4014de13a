/**
 * The sync engine of a mailbox, created on first use and kept for the life of
 * the page, wired to the service client, the mailbox's settings store and the
 * stored accounts.
 */
import { mailApi } from '@/api/mailApiService'
import { useMailboxSettings } from '@/shell/useMailboxSettings'
import { mailboxKey } from './offlineDatabase'
import { getOfflineStore } from './offlineStore'
import { storedAccountEmail } from './storedAccountEmail'
import { createSyncEngine, type SyncEngine } from './syncEngine'

const engines = new Map<string, SyncEngine>()

export function useSyncEngine(mailboxId?: string | null): SyncEngine {
  const key = mailboxKey(mailboxId)
  let engine = engines.get(key)
  if (!engine) {
    const settings = useMailboxSettings(key).settings
    engine = createSyncEngine({
      mailboxId: key,
      store: getOfflineStore(key),
      api: mailApi,
      offline: () => settings.value.offline,
      accountEmail: storedAccountEmail,
    })
    engines.set(key, engine)
  }
  return engine
}
