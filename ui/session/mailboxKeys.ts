/**
 * The device keys a mailbox leaves behind: its settings copy
 * ("webmail_user_settings_v2:{id}"), change-feed state ("quorvel.jmapState:{id}"),
 * list sort ("quorvel.classicSort.{id}") and whatever else is kept per mailbox
 * under the client's prefixes with the identifier as the last part. They go
 * with the session, so nothing of a signed-out mailbox stays on the device.
 */
import { removeStorage, storageKeys } from '@/shell/storage'

const CLIENT_PREFIXES = ['webmail_', 'quorvel.']

export function isMailboxKey(key: string, mailboxId: string): boolean {
  if (!mailboxId) return false
  if (!CLIENT_PREFIXES.some((prefix) => key.startsWith(prefix))) return false
  return key.endsWith(`:${mailboxId}`) || key.endsWith(`.${mailboxId}`)
}

export function removeMailboxKeys(mailboxId: string): void {
  for (const key of storageKeys()) if (isMailboxKey(key, mailboxId)) removeStorage(key)
}
