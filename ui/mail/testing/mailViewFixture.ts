/**
 * The mail view's parts wired to a fake service and a local copy held in
 * memory, without mounting the screen: what the controller tests drive.
 */
import { effectScope, ref } from 'vue'
import { vi } from 'vitest'
import { mapMessageSummary } from '@/api/summaryMapping'
import type { MessageSummary } from '@/api/types'
import { compareOrder, orderPosition } from '@/offline/orderedReads'
import {
  FOLDER_SLICE,
  loadedBodyOf,
  type FolderResult,
  type LoadedBody,
  type LoadFolderOptions,
  type StreamFolderOptions,
} from '@/offline/syncEngine'
import { defaultMailboxSettings, type MailboxSettings } from '@/shell/useMailboxSettings'
import { createFolderMemory } from '../folderMemory'
import type { MailViewContext, MailViewSync } from '../mailViewContext'
import { createReadMarks } from '../readMarks'
import { createRecentlyActed } from '../recentlyActed'
import { useFolderCounts } from '../useFolderCounts'
import { useFolderLoading } from '../useFolderLoading'
import { createMailLayoutState } from '../useMailLayoutState'
import { useMessageActions } from '../useMessageActions'
import { useOpenMessage } from '../useOpenMessage'
import { FakeMailService } from './fakeMailService'

export const MAILBOX_ID = 'mbx-test'
export const MY_ADDRESS = 'me@example.test'

export interface FixtureOptions {
  service?: FakeMailService
  /** Slug → summaries the local copy holds. */
  localCopy?: Record<string, MessageSummary[]>
  /** Message id → body the local copy holds. */
  localBodies?: Record<string, LoadedBody>
  desktop?: boolean
  settings?: Partial<MailboxSettings>
  query?: { folder?: string; msg?: string; tool?: string }
  confirm?: boolean
}

export function summaryOf(wire: Parameters<typeof mapMessageSummary>[0], folder: string): MessageSummary {
  return mapMessageSummary(wire, { mailboxId: MAILBOX_ID, folder, variant: 'view' })
}

export function createMailViewFixture(options: FixtureOptions = {}) {
  const service = options.service ?? new FakeMailService()
  const localCopy = new Map(Object.entries(options.localCopy ?? {}))
  const localBodies = new Map(Object.entries(options.localBodies ?? {}))
  const settings = ref<MailboxSettings>({ ...defaultMailboxSettings(MAILBOX_ID), ...options.settings })
  const toasts = { success: vi.fn(), successWithAction: vi.fn(), error: vi.fn() }
  const queryWrites: Array<Record<string, string | null>> = []
  const inboxUnread: number[] = []
  const refreshTriggers = vi.fn()
  const labelCalls: Array<[string, string, string]> = []
  /** Label slugs whose requests fail. */
  const failingLabels = new Set<string>()
  const labelRequest = (kind: string) => async (id: string, slug: string) => {
    labelCalls.push([kind, id, slug])
    return failingLabels.has(slug) ? { ok: false, error: `${kind} ${slug} failed` } : { ok: true, error: null }
  }

  /** The local folder in the engine's newest-first order. */
  function localFolder(slug: string): MessageSummary[] {
    const position = (message: MessageSummary) =>
      orderPosition({ folder: slug, receivedAt: message.receivedAt, id: message._id })
    return [...(localCopy.get(slug) ?? [])].sort((a, b) => compareOrder(position(a), position(b)))
  }

  const sync: MailViewSync = {
    loadFolder: vi.fn(async (slug: string, serviceFolder: string, loadOptions: LoadFolderOptions): Promise<FolderResult> => {
      const fromCache = localFolder(slug).slice(0, loadOptions.perPage ?? 500)
      const hydrate = service.api
        .getMessages(MAILBOX_ID, { folder: serviceFolder, page: loadOptions.page, perPage: loadOptions.perPage })
        .then((answer) => {
          const messages = answer.messages.map(loadOptions.mapApiMessage)
          return { messages, total: answer.pagination?.total ?? messages.length }
        })
        .catch(() => null)
      return { fromCache, hydrate, written: hydrate.then(() => undefined) }
    }),
    // Bodies take the engine's own shape, so the view sees exactly what a real load hands it.
    loadBody: vi.fn(async (id: string, folder: string) => ({
      fromCache: localBodies.get(id) ?? null,
      hydrate: service.api
        .getMessage(MAILBOX_ID, id, folder)
        .then(({ message }) => loadedBodyOf(message))
        .catch(() => null),
    })),
    streamFolder: vi.fn(async (slug: string, streamOptions: StreamFolderOptions) => {
      const folder = localFolder(slug)
      const start = streamOptions.after ? folder.findIndex((m) => m._id === streamOptions.after?._id) + 1 : 0
      const rest = folder.slice(start)
      for (let at = 0; at < rest.length; at += FOLDER_SLICE) {
        await Promise.resolve()
        if (streamOptions.cancelled?.()) return at
        streamOptions.onSlice(rest.slice(at, at + FOLDER_SLICE))
      }
      return rest.length
    }),
    countFolder: vi.fn(async (slug: string) => localCopy.get(slug)?.length ?? 0),
    prefetchBodies: vi.fn(async () => undefined),
    evictOldMessages: vi.fn(async () => 0),
  }

  const scope = effectScope()
  const built = scope.run(() => {
    const layout = createMailLayoutState({
      mailboxId: () => MAILBOX_ID,
      initialQuery: options.query ?? {},
      conversationView: () => settings.value.conversationView,
      writeQuery: (values) => queryWrites.push(values),
      api: service.api,
      toasts,
    })
    const context: MailViewContext = {
      mailbox: () => ({ email: MY_ADDRESS, name: 'Me', domain: 'example.test', mailboxId: MAILBOX_ID, domainId: '' }),
      api: service.api as unknown as MailViewContext['api'],
      sync: () => sync,
      layout,
      memory: createFolderMemory(),
      recentlyActed: createRecentlyActed(),
      readMarks: createReadMarks(),
      toasts,
      confirm: vi.fn(async () => options.confirm ?? true),
      setInboxUnread: (_email, count) => inboxUnread.push(count),
      settings: () => settings.value,
      isDesktop: () => options.desktop ?? false,
      triggerRefresh: refreshTriggers,
      labels: () => ({ applyLabel: labelRequest('apply'), removeLabel: labelRequest('remove') }),
      feedRecipients: () => undefined,
    }
    const counts = useFolderCounts(context)
    const folders = useFolderLoading(context)
    const opening = useOpenMessage(context, () => ({ mailboxId: MAILBOX_ID, from: MY_ADDRESS, signature: '', signatureMode: 'manual' }))
    const actions = useMessageActions(context, folders.loadCurrentFolder, { t: (key) => key })
    layout.events.openEmail = (id) => void opening.openMessage(id)
    return { layout, context, counts, folders, opening, actions }
  })!

  /** Selects a folder as the user does and waits for its load. */
  async function showFolder(slug: string): Promise<void> {
    built.layout.handleSelectFolder(slug)
    built.folders.showChosenFolder()
    await built.folders.loadCurrentFolder()
  }

  return {
    ...built,
    service,
    localCopy,
    settings,
    sync,
    toasts,
    queryWrites,
    inboxUnread,
    refreshTriggers,
    labelCalls,
    failingLabels,
    showFolder,
    shownIds: () => built.layout.messages.value.map((message) => message._id),
    dispose: () => {
      built.folders.dispose()
      built.layout.dispose()
      scope.stop()
    },
  }
}
