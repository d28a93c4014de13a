import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ApiError } from '@/api/errors'
import { SETTINGS_COPY_PREFIX, useMailboxSettings } from './useMailboxSettings'

const api = vi.hoisted(() => ({
  getUserSettings: vi.fn(),
  updateUserSettings: vi.fn(),
}))
vi.mock('@/api/mailApiService', () => ({ mailApi: api }))

let counter = 0
/** Stores live for the whole page, so every test takes a mailbox of its own. */
function freshMailbox(): string {
  counter += 1
  return `mbx-settings-${counter}`
}

function storedCopy(mailboxId: string): Record<string, unknown> | null {
  const raw = localStorage.getItem(SETTINGS_COPY_PREFIX + mailboxId)
  return raw === null ? null : (JSON.parse(raw) as Record<string, unknown>)
}

function deferred<T>(): { promise: Promise<T>; resolve: (value: T) => void } {
  let resolve!: (value: T) => void
  const promise = new Promise<T>((done) => (resolve = done))
  return { promise, resolve }
}

function asDesktop(on: boolean): void {
  if (on) window.__QUORVEL_HOST__ = { invoke: () => Promise.resolve(null) }
  else delete window.__QUORVEL_HOST__
}

beforeEach(() => {
  localStorage.clear()
  api.getUserSettings.mockReset()
  api.updateUserSettings.mockReset()
})

afterEach(() => asDesktop(false))

describe('creating a store', () => {
  it.each([
    { platform: 'desktop', desktop: true, offline: { enabled: true, syncDays: 30, downloadAttachments: false } },
    { platform: 'browser', desktop: false, offline: undefined },
  ])('first start in the $platform', ({ desktop, offline }) => {
    asDesktop(desktop)
    const id = freshMailbox()
    const { settings } = useMailboxSettings(id)
    expect(settings.value.offline).toEqual(offline)
    expect(settings.value.mailboxId).toBe(id)
    expect(settings.value.pageSize).toBe(50)
    expect(settings.value.imap).toEqual({
      enabled: true,
      autoExpunge: true,
      deletedDisposition: 'archive',
      folderSizeLimit: 1000,
    })
  })

  it('overlays the local copy on the defaults and keeps its offline record on the desktop', () => {
    asDesktop(true)
    const id = freshMailbox()
    const offline = { enabled: false, syncDays: 7, downloadAttachments: true }
    localStorage.setItem(SETTINGS_COPY_PREFIX + id, JSON.stringify({ density: 'compact', offline, mailboxId: 'other' }))
    const { settings } = useMailboxSettings(id)
    expect(settings.value).toMatchObject({ density: 'compact', offline, mailboxId: id, readingPane: 'none' })
  })

  it.each(['{not json', '[1,2]', '42', 'null'])('treats an unreadable copy %s as empty', (raw) => {
    const id = freshMailbox()
    localStorage.setItem(SETTINGS_COPY_PREFIX + id, raw)
    expect(useMailboxSettings(id).settings.value.language).toBe('en')
  })

  it('shares one store per mailbox and maps a missing identifier to the anonymous store', () => {
    const id = freshMailbox()
    expect(useMailboxSettings(id)).toBe(useMailboxSettings(id))
    expect(useMailboxSettings('')).toBe(useMailboxSettings(undefined))
    expect(useMailboxSettings(null).settings.value.mailboxId).toBe('__anon__')
  })
})

describe('ensureLoaded', () => {
  it('merges the answer over the defaults and keeps the device-only offline record', async () => {
    asDesktop(true)
    const id = freshMailbox()
    api.getUserSettings.mockResolvedValue({
      settings: { density: 'compact', offline: { enabled: false, mode: 'online-only' }, mailboxId: 'x' },
    })
    const store = useMailboxSettings(id)
    await store.ensureLoaded()
    expect(api.getUserSettings).toHaveBeenCalledWith(id)
    expect(store.settings.value).toMatchObject({
      density: 'compact',
      pageSize: 50,
      mailboxId: id,
      offline: { enabled: true, syncDays: 30, downloadAttachments: false },
    })
    expect(store.loaded.value).toBe(true)
    expect(storedCopy(id)).toMatchObject({ density: 'compact', offline: { enabled: true } })
  })

  it('never takes the offline record from the service when the device has none', async () => {
    const id = freshMailbox()
    api.getUserSettings.mockResolvedValue({ settings: { offline: { enabled: false } } })
    const store = useMailboxSettings(id)
    await store.ensureLoaded()
    expect(store.settings.value.offline).toBeUndefined()
  })

  it('shares one request between concurrent callers', async () => {
    const id = freshMailbox()
    const answer = deferred<unknown>()
    api.getUserSettings.mockReturnValue(answer.promise)
    const first = useMailboxSettings(id).ensureLoaded()
    const second = useMailboxSettings(id).ensureLoaded()
    expect(useMailboxSettings(id).loading.value).toBe(true)
    answer.resolve({ settings: { readingPane: 'right' } })
    await Promise.all([first, second])
    expect(api.getUserSettings).toHaveBeenCalledTimes(1)
    expect(useMailboxSettings(id).settings.value.readingPane).toBe('right')
    expect(useMailboxSettings(id).loading.value).toBe(false)
  })

  it.each([
    { failure: new Error(''), expected: 'Failed to load settings' },
    { failure: new ApiError('Failed to load user settings', 500), expected: 'Failed to load user settings' },
  ])('a failed load ($expected) counts as loaded and is not repeated', async ({ failure, expected }) => {
    const id = freshMailbox()
    localStorage.setItem(SETTINGS_COPY_PREFIX + id, JSON.stringify({ density: 'comfortable' }))
    api.getUserSettings.mockRejectedValue(failure)
    const store = useMailboxSettings(id)
    await store.ensureLoaded()
    await store.ensureLoaded()
    expect(api.getUserSettings).toHaveBeenCalledTimes(1)
    expect(store).toMatchObject({ loaded: { value: true }, loading: { value: false }, error: { value: expected } })
    expect(store.settings.value.density).toBe('comfortable')
  })

  it('sends nothing for the anonymous store', async () => {
    await useMailboxSettings('').ensureLoaded()
    expect(api.getUserSettings).not.toHaveBeenCalled()
  })
})

describe('save', () => {
  it('keeps a change of offline alone on the device', async () => {
    const id = freshMailbox()
    const store = useMailboxSettings(id)
    const offline = { enabled: true, syncDays: 90, downloadAttachments: true, mode: 'full' as const }
    await store.save({ offline })
    expect(api.updateUserSettings).not.toHaveBeenCalled()
    expect(store.settings.value.offline).toEqual(offline)
    expect(storedCopy(id)?.offline).toEqual(offline)
  })

  it('sends every field but offline and adopts the answer', async () => {
    asDesktop(true)
    const id = freshMailbox()
    const store = useMailboxSettings(id)
    api.updateUserSettings.mockResolvedValue({ settings: { density: 'compact', language: 'de' } })
    const edited = { ...store.settings.value, density: 'compact' as const, offline: { ...store.settings.value.offline!, syncDays: 7 } }
    const saving = store.save(edited)
    expect(store.saving.value).toBe(true)
    expect(store.settings.value.density).toBe('compact')
    await saving
    const sent = api.updateUserSettings.mock.calls[0]![1] as Record<string, unknown>
    expect(sent).not.toHaveProperty('offline')
    expect(sent).toMatchObject({ density: 'compact', pageSize: 50 })
    expect(store.settings.value).toMatchObject({ language: 'de', offline: { syncDays: 7 } })
    expect(store.saving.value).toBe(false)
    expect(storedCopy(id)).toMatchObject({ language: 'de', offline: { syncDays: 7 } })
  })

  it('keeps the merged record when the answer carries no settings', async () => {
    const id = freshMailbox()
    const store = useMailboxSettings(id)
    api.updateUserSettings.mockResolvedValue({})
    await store.save({ density: 'compact', language: 'de' })
    expect(store.settings.value).toMatchObject({ density: 'compact', language: 'de' })
  })

  it('raises a failure and keeps the merged values in memory and in the local copy', async () => {
    const id = freshMailbox()
    const store = useMailboxSettings(id)
    api.updateUserSettings.mockRejectedValue(new Error(''))
    await expect(store.save({ imagesMode: 'always' })).rejects.toThrow()
    expect(store.error.value).toBe('Failed to save settings')
    expect(store.settings.value.imagesMode).toBe('always')
    expect(storedCopy(id)?.imagesMode).toBe('always')
  })

  it('changes only memory for the anonymous store', async () => {
    const store = useMailboxSettings(undefined)
    await store.save({ density: 'compact' })
    expect(store.settings.value.density).toBe('compact')
    expect(api.updateUserSettings).not.toHaveBeenCalled()
    expect(storedCopy('__anon__')).toBeNull()
  })
})

describe('update', () => {
  it('applies at once and ignores a failing save', async () => {
    const id = freshMailbox()
    const store = useMailboxSettings(id)
    let reject!: (reason: unknown) => void
    api.updateUserSettings.mockReturnValue(new Promise((_, fail) => (reject = fail)))
    store.update({ conversationView: false })
    expect(store.settings.value.conversationView).toBe(false)
    expect(storedCopy(id)?.conversationView).toBe(false)
    reject(new ApiError('Service down', 503))
    await vi.waitFor(() => expect(store.saving.value).toBe(false))
    expect(store.error.value).toBe('Service down')
    expect(store.settings.value.conversationView).toBe(false)
  })
})

describe('derived lists', () => {
  it('gives the record lists or empty lists', async () => {
    const id = freshMailbox()
    const store = useMailboxSettings(id)
    expect(store.signatures.value).toEqual([])
    const signature = { id: 'sig_1', name: 'Work', html: '<p>Hi</p>', insertBeforeQuote: true }
    await store.save({ signatures: [signature] })
    expect(store.signatures.value).toEqual([signature])
    api.getUserSettings.mockResolvedValue({ settings: { templates: null } })
    await store.ensureLoaded()
    expect(store.templates.value).toEqual([])
  })
})
