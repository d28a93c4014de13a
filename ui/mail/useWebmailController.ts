/**
 * The mail view's controller: builds the browsing state and every part that
 * loads and changes mail, runs the start-up sequence, keeps the timers, and
 * answers the events of the list, the message view and the account tree.
 */
import { computed, onBeforeUnmount, onMounted, ref, watch } from 'vue'
import { useRoute, useRouter } from 'vue-router'
import { mailApi } from '@/api/mailApiService'
import type { MessageSummary } from '@/api/types'
import type { ReplyMode } from '@/compose/replyTypes'
import { syncWindowDays } from '@/offline/offlineMode'
import { searchLocalCopy } from '@/offline/localCopySearch'
import { useSyncEngine } from '@/offline/useSyncEngine'
import { enterMailView } from '@/session/mailViewEntry'
import { useWebmailAccounts } from '@/session/useWebmailAccounts'
import { applyLanguageSetting, i18n, translate } from '@/shell/i18n'
import { isDesktop } from '@/shell/platform'
import { useConfirmation } from '@/shell/useConfirmation'
import { useMailboxSettings } from '@/shell/useMailboxSettings'
import { useToasts } from '@/shell/useToasts'
import { scheduleBackfill } from './backfillSchedule'
import { checkChangeFeed } from './changeFeed'
import { openNewCompose } from './composeEntry'
import { createFolderMemory } from './folderMemory'
import { capitalised } from './folderNames'
import { useMailboxRefreshSignal } from './mailboxRefreshSignal'
import { keepsWholeMailbox, serviceName, type ActiveMailbox, type MailViewContext } from './mailViewContext'
import { NOTIFICATION_POLL_MS, resetNewMailNotifier, runNotificationPoll } from './notificationPoll'
import { createReadMarks } from './readMarks'
import { createRecentlyActed } from './recentlyActed'
import { feedSeenAddresses } from './recipientFeed'
import { listenToShortcuts } from './shortcutEvents'
import { useFolderCounts } from './useFolderCounts'
import { useInlineReply } from './useInlineReply'
import { useFolderLoading } from './useFolderLoading'
import { useLabelStore } from './useLabelStore'
import { createMailLayoutState } from './useMailLayoutState'
import { useMessageActions } from './useMessageActions'
import { useOpenMessage } from './useOpenMessage'
import { useRefreshTick } from './useRefreshTick'
import { useShortcutActions } from './useShortcutActions'
import { useCommandPalette } from './useCommandPalette'

export type { ReplyMode }

const NO_MAILBOX: ActiveMailbox = { email: '', name: '', domain: '', mailboxId: '', domainId: '' }

export function useWebmailController() {
  const router = useRouter()
  const route = useRoute()
  const accounts = useWebmailAccounts()
  const toasts = useToasts()
  const confirmation = useConfirmation()
  const refreshSignal = useMailboxRefreshSignal()

  const mailbox = computed<ActiveMailbox>(() => {
    const active = accounts.activeAccount.value
    if (!active) return NO_MAILBOX
    return {
      email: active.email,
      name: active.name,
      domain: active.domain,
      mailboxId: active.mailboxId,
      domainId: active.domainId,
    }
  })
  const settingsStore = computed(() => useMailboxSettings(mailbox.value.mailboxId))
  const settings = computed(() => settingsStore.value.settings.value)

  function writeQuery(values: Record<string, string | null>): void {
    const query = { ...router.currentRoute.value.query }
    for (const [name, value] of Object.entries(values)) {
      if (value === null) delete query[name]
      else query[name] = value
    }
    router.replace({ query }).catch(() => undefined)
  }

  const routeFolder = typeof route.params.folder === 'string' ? route.params.folder : undefined
  const layout = createMailLayoutState({
    mailboxId: () => mailbox.value.mailboxId,
    initialQuery: {
      folder: (route.query.folder as string | null | undefined) ?? routeFolder,
      tool: route.query.tool as string | null | undefined,
      msg: route.query.msg as string | null | undefined,
    },
    conversationView: () => settings.value.conversationView,
    writeQuery,
    api: mailApi,
    toasts,
    localSearch: searchLocalCopy,
  })

  const context: MailViewContext = {
    mailbox: () => mailbox.value,
    api: mailApi,
    sync: (mailboxId) => useSyncEngine(mailboxId),
    layout,
    memory: createFolderMemory(),
    recentlyActed: createRecentlyActed(),
    readMarks: createReadMarks(),
    toasts,
    confirm: (options) => confirmation.showConfirmation(options),
    setInboxUnread: (email, count) => accounts.setInboxUnread(email, count),
    settings: () => settings.value,
    isDesktop,
    triggerRefresh: refreshSignal.trigger,
    labels: (mailboxId) => useLabelStore(mailboxId),
    feedRecipients: feedSeenAddresses,
  }

  const counts = useFolderCounts(context)
  const folders = useFolderLoading(context)
  const signature = ref('')
  const signatureMode = ref('manual')
  const composeRequest = () => ({
    mailboxId: mailbox.value.mailboxId,
    from: mailbox.value.email,
    signature: signature.value,
    signatureMode: signatureMode.value,
  })
  const opening = useOpenMessage(context, composeRequest)
  const actions = useMessageActions(context, folders.loadCurrentFolder, { t: (key) => translate(key) })

  const inlineReply = useInlineReply({
    api: mailApi,
    mailboxId: () => mailbox.value.mailboxId,
    ownAddress: () => mailbox.value.email,
    replyAllGuard: () => settings.value.replyAllGuard === true,
    replyingTo: layout.replyingToMsgId,
    conversation: () => layout.viewingThreadMessages.value,
    mark: (message) => layout.replyToMessage(message),
    clearMark: () => layout.cancelReply(),
    toasts,
    triggerRefresh: refreshSignal.trigger,
  })
  const palette = useCommandPalette()
  const shortcuts = useShortcutActions({ context, actions, openMessage: opening.openMessage, toasts })
  const accountMenuOpen = ref(false)
  const quotaPercent = ref(0)
  const quotaPlan = ref('')
  /** With the whole mailbox on this desktop the list scrolls through everything instead of paging. */
  const infiniteList = computed(() => keepsWholeMailbox(context))

  // ---------------------------------------------------------------- loading

  async function fullRefresh(): Promise<void> {
    await Promise.all([counts.loadFolderCounts(), folders.loadCurrentFolder()])
  }

  async function loadQuota(): Promise<void> {
    const { mailboxId } = mailbox.value
    if (!mailboxId) return
    try {
      const quota = await mailApi.getQuota(mailboxId)
      const figures = {
        usedBytes: Number(quota?.usedBytes) || 0,
        limitBytes: Number(quota?.limitBytes) || 0,
        usedPercent: Number(quota?.usedPercent) || 0,
        planName: typeof quota?.planName === 'string' ? quota.planName : '',
      }
      layout.updateQuota(figures)
      quotaPercent.value = figures.usedPercent
      quotaPlan.value = figures.planName
    } catch (error) {
      console.error('Failed to load quota:', error)
    }
  }

  function switchFolder(): void {
    folders.showChosenFolder()
    void Promise.all([folders.loadCurrentFolder(), counts.loadFolderCounts(), loadQuota()])
  }

  async function manualRefresh(): Promise<void> {
    folders.forgetCurrentFolder()
    if (counts.folderCountsLoaded.value) await folders.loadCurrentFolder()
    else await fullRefresh()
    const slug = layout.activeFolder.value
    const custom = layout.customFolders.value.find((folder) => folder.slug === slug)
    const systemName = i18n.global.te(`folders.${slug}`) ? translate(`folders.${slug}`) : null
    const folder = custom ? custom.name : (systemName ?? capitalised(slug))
    toasts.success(translate('toasts.refreshed'), translate('toasts.folderUpToDate', { folder }))
  }

  const tick = useRefreshTick({
    ready: () => Boolean(mailbox.value.mailboxId) && counts.folderCountsLoaded.value,
    useChangeFeed: () => keepsWholeMailbox(context),
    checkChangeFeed: () => checkChangeFeed(mailApi, mailbox.value.mailboxId, fullRefresh),
    fullRefresh,
    loadQuota,
    pollNotifications: () => runNotificationPoll(context, openFromNotification),
    notificationPollMs: NOTIFICATION_POLL_MS,
  })

  function openFromNotification(messageId: string): void {
    if (layout.activeFolder.value !== 'inbox') layout.handleSelectFolder('inbox')
    layout.pendingMessage.value = messageId
    if (layout.messages.value.some((message) => message._id === messageId)) {
      layout.pendingMessage.value = null
      void opening.openMessage(messageId)
    }
    writeQuery({ folder: 'inbox', msg: messageId })
  }

  // ---------------------------------------------------------------- composing and replies

  function compose(): void {
    openNewCompose(composeRequest())
    layout.closeCompose()
  }

  function reply(message: MessageSummary, mode: ReplyMode): void {
    inlineReply.open(message, mode)
  }

  /** Shortcut replies answer the oldest message of the open conversation. */
  function replyToOpen(mode: ReplyMode): void {
    const first = layout.viewingThreadMessages.value[0]
    if (first) reply(first, mode)
  }

  /** Read marks made in the message view, which already shows them; the counts follow from the service. */
  async function markFromView(ids: readonly string[], read: boolean): Promise<void> {
    const { mailboxId } = mailbox.value
    if (!mailboxId) return
    const source = serviceName(context, layout.activeFolder.value)
    for (const id of ids) {
      try {
        await mailApi.setReadStatus(mailboxId, id, read, source)
        context.readMarks.set([id], read)
      } catch (error) {
        console.error('Mark read failed:', error)
      }
    }
    await counts.loadFolderCounts()
  }

  // ---------------------------------------------------------------- wiring

  layout.events.selectFolder = () => switchFolder()
  layout.events.openEmail = (id) => void opening.openMessage(id)
  layout.events.compose = compose
  layout.events.dropMove = (slug, ids) => void actions.dropMove(slug, ids)

  const stopShortcuts = ref<(() => void) | null>(null)
  let cancelBackfill: (() => void) | null = null
  /** Set once the session checks have passed; a mailbox change before that is start-up's own. */
  let startedUp = false

  function onKeydown(event: KeyboardEvent): void {
    // The editor's own Control-K (a link) is not the palette's.
    if (event.defaultPrevented) return
    if ((event.metaKey || event.ctrlKey) && event.key.toLowerCase() === 'k') {
      event.preventDefault()
      palette.toggle()
    }
  }

  function onDocumentClick(): void {
    accountMenuOpen.value = false
  }

  /** A write got no answer: reload what may be stale, keeping what is shown when that fails too. */
  function onWakeup(): void {
    if (counts.folderCountsLoaded.value) void fullRefresh()
  }

  async function afterSettingsLoaded(mailboxId: string): Promise<void> {
    const store = useMailboxSettings(mailboxId)
    await store.ensureLoaded()
    const offline = store.settings.value.offline
    if (offline?.enabled) {
      const days = syncWindowDays(offline)
      try {
        const evicted = await useSyncEngine(mailboxId).evictOldMessages(days)
        if (evicted > 0) console.info(`[mail/cache] evicted ${evicted} stale messages (>${days}d)`)
      } catch (error) {
        console.warn('[mail/cache] eviction sweep failed:', error)
      }
    }
    // A disk archive holds every message, so the local copy keeps every message too.
    if (isDesktop() && offline?.archive?.enabled && offline.mode !== 'full') {
      await store.save({ offline: { ...offline, enabled: true, mode: 'full' } }).catch(() => undefined)
    }
  }

  async function loadSignature(mailboxId: string): Promise<void> {
    try {
      const answer = await mailApi.getMailbox(mailboxId)
      signature.value = typeof answer?.mailbox?.signature === 'string' ? answer.mailbox.signature : ''
      signatureMode.value = typeof answer?.mailbox?.signatureMode === 'string' ? answer.mailbox.signatureMode : 'manual'
    } catch (error) {
      console.error('Failed to load mailbox settings:', error)
    }
  }

  async function start(): Promise<void> {
    document.addEventListener('click', onDocumentClick)
    window.addEventListener('keydown', onKeydown)
    window.addEventListener('api:wakeup', onWakeup)
    stopShortcuts.value = listenToShortcuts({
      ...shortcuts.handlers,
      compose,
      reply: () => replyToOpen('reply'),
      'reply-all': () => replyToOpen('replyall'),
      forward: () => replyToOpen('forward'),
    })
    tick.start()

    if (!(await enterMailView(router))) return
    startedUp = true
    const { mailboxId } = mailbox.value
    if (!mailboxId) return

    // The signature only matters once the user writes; the folders must not wait for it.
    void loadSignature(mailboxId)
    void settingsStore.value.ensureLoaded()
    await fullRefresh()
    await loadQuota()
    void afterSettingsLoaded(mailboxId)
    cancelBackfill = scheduleBackfill(mailboxId)
  }

  watch(
    () => mailbox.value.mailboxId,
    (next, previous) => {
      if (!startedUp || !next || next === previous) return
      resetNewMailNotifier()
      void useMailboxSettings(next).ensureLoaded()
      void fullRefresh()
    },
  )

  watch(() => settings.value.language, (language) => applyLanguageSetting(language), { immediate: true })

  watch(refreshSignal.counter, () => {
    if (counts.folderCountsLoaded.value) void fullRefresh()
  })

  onMounted(() => void start())

  onBeforeUnmount(() => {
    document.removeEventListener('click', onDocumentClick)
    window.removeEventListener('keydown', onKeydown)
    window.removeEventListener('api:wakeup', onWakeup)
    stopShortcuts.value?.()
    tick.stop()
    folders.dispose()
    layout.dispose()
    cancelBackfill?.()
  })

  return {
    mailbox,
    settings,
    layout,
    context,
    counts,
    folders,
    opening,
    actions,
    inlineReply,
    replyMode: inlineReply.mode,
    sendResetCounter: inlineReply.sendResetCounter,
    shortcuts,
    palette,
    accountMenuOpen,
    quotaPercent,
    quotaPlan,
    fullRefresh,
    loadQuota,
    manualRefresh,
    compose,
    reply,
    markFromView,
    infiniteList,
  }
}

export type WebmailController = ReturnType<typeof useWebmailController>
