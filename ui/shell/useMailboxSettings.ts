/**
 * Per-mailbox settings store. Every view of a mailbox shares one store that
 * answers at once from the defaults and the last local copy, loads the
 * service's record once, and saves changes back. The `offline` part belongs to
 * this device: it is never sent to the service and never taken from it.
 */
import { computed, ref, type ComputedRef, type Ref } from 'vue'
import { mailApi } from '@/api/mailApiService'
import { isDesktop } from '@/shell/platform'
import { readJson, writeJson } from '@/shell/storage'

export type OfflineMode = 'online-only' | 'recent' | 'full'

export interface ArchiveSettings {
  enabled: boolean
  /** Absolute path of the archive root folder. */
  folderPath: string
  format: 'eml'
  mirrorFolders: boolean
}

/** Device-only offline preferences of a mailbox. */
export interface OfflineSettings {
  enabled: boolean
  /** Days of mail kept on the device: 7, 30 or 90. */
  syncDays: number
  downloadAttachments: boolean
  mode?: OfflineMode
  archive?: Partial<ArchiveSettings>
}

export interface SignatureRecord {
  id: string
  name: string
  html: string
  isDefaultNew?: boolean
  isDefaultReply?: boolean
  insertBeforeQuote?: boolean
}

export interface TemplateRecord {
  id: string
  name: string
  subject: string
  html: string
}

export interface TextStyle {
  font: 'sans-serif' | 'serif' | 'monospace' | 'Georgia' | 'Arial' | string
  size: 'small' | 'normal' | 'large' | 'huge' | string
  color: string
}

export type SwipeAction = 'archive' | 'delete' | 'read' | 'unread' | 'snooze' | 'label' | 'none'

export interface ForwardingSettings {
  enabled: boolean
  address: string
  disposition: string
}

export interface ImapSettings {
  enabled: boolean
  autoExpunge: boolean
  deletedDisposition: string
  folderSizeLimit: number
}

export interface MailboxSettings {
  language: string
  pageSize: number
  undoSendSeconds: number
  defaultReplyBehavior: 'reply' | 'reply-all'
  replyAllGuard?: boolean
  sendAndArchiveEnabled: boolean
  hoverActionsEnabled: boolean
  defaultTextStyle: TextStyle
  imagesMode: 'ask' | 'always'
  conversationView: boolean
  desktopNotifications: 'off' | 'new' | 'important'
  starsInUse: string[]
  keyboardShortcutsEnabled: boolean
  customKeyboardShortcutsEnabled: boolean
  buttonLabels: 'icons' | 'text'
  contactAutoCreate: string
  personalLevelIndicatorsEnabled: boolean
  snippetsEnabled: boolean
  signatures: SignatureRecord[]
  templates: TemplateRecord[]
  inboxType: 'default' | 'important-first' | 'unread-first' | 'starred-first' | 'priority' | 'multiple'
  readingPane: 'none' | 'right' | 'below'
  density: 'default' | 'comfortable' | 'compact'
  swipeLeft?: SwipeAction
  swipeRight?: SwipeAction
  categoriesEnabled: string[]
  importanceMarkersEnabled: boolean
  filteredMailOverride: string
  autoAdvance: 'threadlist' | 'next' | 'prev'
  templatesEnabled: boolean
  unreadMessageIcon: boolean
  legacyMultipleInboxes: boolean
  legacyPreviewPane: boolean
  forwarding: ForwardingSettings
  imap: ImapSettings
  offline?: OfflineSettings
  mailboxId: string
}

export type MailboxSettingsChanges = Partial<MailboxSettings>

export interface MailboxSettingsStore {
  readonly mailboxId: string
  readonly settings: Ref<MailboxSettings>
  readonly loading: Ref<boolean>
  readonly loaded: Ref<boolean>
  readonly saving: Ref<boolean>
  readonly error: Ref<string | null>
  readonly signatures: ComputedRef<SignatureRecord[]>
  readonly templates: ComputedRef<TemplateRecord[]>
  /** Loads the service's record once; settles when that load has finished, whatever its outcome. */
  ensureLoaded(): Promise<void>
  /** Applies the changes at once and saves them; rejects with the service's error. */
  save(changes: MailboxSettingsChanges): Promise<void>
  /** Applies the changes at once and saves them in the background, ignoring failures. */
  update(changes: MailboxSettingsChanges): void
}

export const ANONYMOUS_MAILBOX = '__anon__'
export const SETTINGS_COPY_PREFIX = 'webmail_user_settings_v2:'

/** Keys kept on this device only. */
const DEVICE_ONLY_KEYS = ['offline'] as const
type DeviceOnlyKey = (typeof DEVICE_ONLY_KEYS)[number]
type DeviceOnlyValues = Partial<Pick<MailboxSettings, DeviceOnlyKey>>
type SettingsRecord = Record<string, unknown>

export function defaultMailboxSettings(mailboxId: string): MailboxSettings {
  return {
    language: 'en',
    pageSize: 50,
    undoSendSeconds: 10,
    defaultReplyBehavior: 'reply',
    sendAndArchiveEnabled: false,
    hoverActionsEnabled: true,
    defaultTextStyle: { font: 'sans-serif', size: 'normal', color: '#000000' },
    imagesMode: 'ask',
    conversationView: true,
    desktopNotifications: 'off',
    starsInUse: ['yellow-star'],
    keyboardShortcutsEnabled: false,
    customKeyboardShortcutsEnabled: false,
    buttonLabels: 'icons',
    contactAutoCreate: 'auto',
    personalLevelIndicatorsEnabled: false,
    snippetsEnabled: true,
    signatures: [],
    templates: [],
    inboxType: 'default',
    readingPane: 'none',
    density: 'default',
    categoriesEnabled: ['primary'],
    importanceMarkersEnabled: false,
    filteredMailOverride: 'respect',
    autoAdvance: 'threadlist',
    templatesEnabled: false,
    unreadMessageIcon: false,
    legacyMultipleInboxes: false,
    legacyPreviewPane: false,
    forwarding: { enabled: false, address: '', disposition: 'keep' },
    imap: { enabled: true, autoExpunge: true, deletedDisposition: 'archive', folderSizeLimit: 1000 },
    mailboxId,
  }
}

/** What the desktop application starts with before the user chose anything. */
export function desktopOfflineDefaults(): OfflineSettings {
  return { enabled: true, syncDays: 30, downloadAttachments: false }
}

function isRecord(value: unknown): value is SettingsRecord {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function overlay(...layers: object[]): MailboxSettings {
  return Object.assign({}, ...layers) as MailboxSettings
}

function readLocalCopy(key: string): SettingsRecord {
  const copy = readJson<unknown>(SETTINGS_COPY_PREFIX + key, null)
  return isRecord(copy) ? copy : {}
}

function withoutDeviceOnlyKeys(record: SettingsRecord): SettingsRecord {
  const rest = { ...record }
  for (const key of DEVICE_ONLY_KEYS) delete rest[key]
  return rest
}

function errorText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback
}

function createStore(key: string): MailboxSettingsStore {
  const hasMailbox = key !== ANONYMOUS_MAILBOX
  const copy = readLocalCopy(key)
  const offline = isRecord(copy.offline) ? copy.offline : isDesktop() ? desktopOfflineDefaults() : undefined

  const settings = ref(
    overlay(defaultMailboxSettings(key), copy, offline ? { offline } : {}, { mailboxId: key }),
  ) as Ref<MailboxSettings>
  const loading = ref(false)
  const loaded = ref(false)
  const saving = ref(false)
  const error = ref<string | null>(null)
  let pendingLoad: Promise<void> | null = null

  function writeLocalCopy(): void {
    if (hasMailbox) writeJson(SETTINGS_COPY_PREFIX + key, settings.value)
  }

  function deviceOnlyValues(fallbackToCopy: boolean): DeviceOnlyValues {
    const values: SettingsRecord = {}
    const current = settings.value as unknown as SettingsRecord
    const stored = fallbackToCopy ? readLocalCopy(key) : {}
    for (const name of DEVICE_ONLY_KEYS) {
      const value = current[name] !== undefined ? current[name] : stored[name]
      if (value !== undefined) values[name] = value
    }
    return values as DeviceOnlyValues
  }

  /**
   * Replaces the record with the service's answer. An answer that carries no
   * settings record has nothing to merge, so the record in memory stays as it
   * is rather than falling back to bare defaults.
   */
  function adoptServiceRecord(answer: unknown, device: DeviceOnlyValues): void {
    const fromService = isRecord(answer) && isRecord(answer.settings) ? answer.settings : null
    if (!fromService) return
    settings.value = overlay(
      defaultMailboxSettings(key),
      withoutDeviceOnlyKeys(fromService),
      { mailboxId: key },
      device,
    )
    writeLocalCopy()
  }

  async function load(): Promise<void> {
    loading.value = true
    error.value = null
    try {
      const answer = await mailApi.getUserSettings(key)
      adoptServiceRecord(answer, deviceOnlyValues(true))
    } catch (failure) {
      error.value = errorText(failure, 'Failed to load settings')
    } finally {
      // A failed load is not retried in this run: defaults and the local copy stay in force.
      loaded.value = true
      loading.value = false
      pendingLoad = null
    }
  }

  function ensureLoaded(): Promise<void> {
    if (!hasMailbox || loaded.value) return Promise.resolve()
    if (!pendingLoad) pendingLoad = load()
    return pendingLoad
  }

  function applyLocally(changes: MailboxSettingsChanges): void {
    settings.value = overlay(settings.value, changes, { mailboxId: key })
    writeLocalCopy()
  }

  async function save(changes: MailboxSettingsChanges): Promise<void> {
    applyLocally(changes)
    if (!hasMailbox) return
    const forService = withoutDeviceOnlyKeys(changes as SettingsRecord)
    if (Object.keys(forService).length === 0) return

    saving.value = true
    error.value = null
    try {
      const answer = await mailApi.updateUserSettings(key, forService)
      adoptServiceRecord(answer, deviceOnlyValues(false))
    } catch (failure) {
      error.value = errorText(failure, 'Failed to save settings')
      throw failure
    } finally {
      saving.value = false
    }
  }

  function update(changes: MailboxSettingsChanges): void {
    applyLocally(changes)
    save(changes).catch(() => {
      // The change stays applied on this device; `error` tells the settings frame.
    })
  }

  return {
    mailboxId: key,
    settings,
    loading,
    loaded,
    saving,
    error,
    signatures: computed(() => (Array.isArray(settings.value.signatures) ? settings.value.signatures : [])),
    templates: computed(() => (Array.isArray(settings.value.templates) ? settings.value.templates : [])),
    ensureLoaded,
    save,
    update,
  }
}

const stores = new Map<string, MailboxSettingsStore>()

/** The shared settings store of a mailbox; no identifier gives the anonymous store. */
export function useMailboxSettings(mailboxId?: string | null): MailboxSettingsStore {
  const key = mailboxId ? mailboxId : ANONYMOUS_MAILBOX
  let store = stores.get(key)
  if (!store) {
    store = createStore(key)
    stores.set(key, store)
  }
  return store
}
