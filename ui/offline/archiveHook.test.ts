import 'fake-indexeddb/auto'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { OfflineSettings } from '@/shell/useMailboxSettings'
import { archiveFetchedBody, registerMessageArchive, type MessageArchive } from './archiveHook'
import { getOfflineStore } from './offlineStore'
import { storedAccountEmail } from './storedAccountEmail'
import { createSyncEngine } from './syncEngine'
import { freshMailboxId, summary } from './testing/messageFixtures'

const ARCHIVE_ON: OfflineSettings = {
  enabled: true,
  syncDays: 30,
  downloadAttachments: false,
  archive: { enabled: true, folderPath: '/home/me/Mail archive', format: 'eml', mirrorFolders: true },
}
const BODY = { html: '<p>hi</p>', text: 'hi' }

/** An in-memory archive that records what it was asked to save. */
function recordingArchive(archived: string[] = []) {
  const saved: Array<{ id: string; raw?: string }> = []
  const archive: MessageArchive = {
    available: true,
    hasMessage: async (id) => archived.includes(id),
    saveMessage: vi.fn(async (message, _body, raw) => {
      saved.push({ id: message._id, raw })
    }),
  }
  return { archive, saved }
}

let unregister: () => void = () => undefined

async function setup(options: { offline?: OfflineSettings; storedAccount?: boolean; archived?: string[] } = {}) {
  const mailboxId = freshMailboxId('archive')
  if (options.storedAccount ?? true) {
    localStorage.setItem('webmail_accounts', JSON.stringify([{ email: 'me@quorvel.test', mailboxId, token: 't' }]))
  }
  const store = getOfflineStore(mailboxId)
  await store.putMessage(summary('m1'))
  const { archive, saved } = recordingArchive(options.archived)
  const sources: Array<[string, string]> = []
  unregister = registerMessageArchive((mailbox, email) => {
    sources.push([mailbox, email])
    return archive
  })
  const fetchRaw = vi.fn(async () => 'From: a@b\r\n\r\nraw text')
  const context = {
    mailboxId,
    offline: options.offline ?? ARCHIVE_ON,
    store,
    accountEmail: storedAccountEmail,
    fetchRaw,
  }
  return { context, saved, sources, fetchRaw, archive, mailboxId }
}

beforeEach(() => localStorage.clear())
afterEach(() => unregister())

describe('archiveFetchedBody', () => {
  it('saves a fetched message once with its summary, body and raw text', async () => {
    const { context, saved, sources, mailboxId } = await setup()
    await archiveFetchedBody(context, 'm1', BODY)
    expect(sources).toEqual([[mailboxId, 'me@quorvel.test']])
    expect(saved).toEqual([{ id: 'm1', raw: 'From: a@b\r\n\r\nraw text' }])
  })

  it.each([
    { name: 'the archive is off', offline: { ...ARCHIVE_ON, archive: { enabled: false, folderPath: '/x' } } },
    { name: 'there is no folder path', offline: { ...ARCHIVE_ON, archive: { enabled: true, folderPath: '' } } },
    { name: 'the mailbox is not a stored account', storedAccount: false },
    { name: 'the message is archived already', archived: ['m1'] },
  ])('does nothing when $name', async (options) => {
    const { context, saved, fetchRaw } = await setup(options)
    await archiveFetchedBody(context, 'm1', BODY)
    expect(saved).toEqual([])
    expect(fetchRaw).not.toHaveBeenCalled()
  })

  it('does nothing without a local summary or without a registered archive', async () => {
    const { context, saved } = await setup()
    await archiveFetchedBody(context, 'unknown', BODY)
    unregister()
    await archiveFetchedBody(context, 'm1', BODY)
    expect(saved).toEqual([])
  })

  it('saves without raw text when the service has none, and logs a failing save', async () => {
    const { context, archive, saved } = await setup()
    context.fetchRaw.mockRejectedValueOnce(new Error('boom'))
    await archiveFetchedBody(context, 'm1', BODY)
    expect(saved).toEqual([{ id: 'm1', raw: undefined }])

    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    vi.mocked(archive.saveMessage).mockRejectedValueOnce(new Error('disk full'))
    await expect(archiveFetchedBody(context, 'm1', BODY)).resolves.toBeUndefined()
    expect(warn).toHaveBeenCalledWith('[mail/sync] archive write failed:', expect.any(Error))
  })
})

describe('the sync engine', () => {
  it('hands every body it fetched to the archive without waiting for it', async () => {
    const { context, saved } = await setup()
    await context.store.putMessage(summary('m2'))
    const api = {
      getMessages: vi.fn(),
      getMessage: vi.fn(async (_mailbox: string, id: string) => ({ message: { html: `<p>${id}</p>` } })),
      downloadAttachment: vi.fn(),
      getRawMessage: vi.fn(async () => 'raw'),
    }
    const engine = createSyncEngine({ ...context, api, offline: () => ARCHIVE_ON })
    await (await engine.loadBody('m1', 'INBOX')).hydrate
    await engine.prefetchBodies(['m2'], 'INBOX')
    await vi.waitFor(() => expect(saved.map((entry) => entry.id).sort()).toEqual(['m1', 'm2']))
  })
})
