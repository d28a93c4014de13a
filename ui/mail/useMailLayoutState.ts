/**
 * The browsing state of the mail screen and the operations the mail view
 * drives it with: current folder and side tool, the loaded messages, the
 * selection, the search, the open conversation, the reply target, the folder
 * lists and the storage figures. The address mirrors folder, tool and the
 * open message.
 */
import { computed, ref, shallowRef, watch } from 'vue'
import { mailApi } from '@/api/mailApiService'
import type { Address, Attachment, BlockAnswer, BlockRequest, ConfirmationResult, MessageSummary } from '@/api/types'
import { readRecipientList } from '@/api/recipients'
import { translate } from '@/shell/i18n'
import { readStorage, writeStorage } from '@/shell/storage'
import { useConfirmation, type ConfirmationOptions } from '@/shell/useConfirmation'
import type { ReaderMessage } from '@/reader/readerTypes'
import type { SystemFolder } from './folderCounts'
import type { CustomFolder } from './folderNames'
import { adjustUnread, createUnreadAdjustments, initialSystemFolders, withRecentAdjustments } from './folderUnread'
import { conversationOf, closingTarget } from './openConversation'
import { deriveLists } from './layoutThreads'
import { mirroredQuery, readStartQuery, type SideTool, type SideToolName, type StartQuery } from './layoutQuery'
import { useMailSearch, type LocalSearch, type SearchServiceClient } from './useMailSearch'
import { useLabelStore, type LabelStore } from './useLabelStore'
import { createFolderManagement, type FolderServiceClient, type TranslateFn } from './sidebar/folderManagement'
import { createLabelManagement, sidebarLabels } from './sidebar/labelManagement'
import { actionText } from './actionTexts'

export const SIDEBAR_COLLAPSED_KEY = 'quorvel.webmail.sidebarCollapsed'

export interface MailLayoutEvents {
  selectFolder?: (slug: string) => void
  openEmail?: (id: string) => void
  compose?: () => void
  dropMove?: (slug: string, ids: string[]) => void
  addAccount?: () => void
}

export interface LayoutServiceClient extends SearchServiceClient {
  setStarred(mailboxId: string, messageId: string, starred: boolean): Promise<ConfirmationResult>
  createBlock(mailboxId: string, entry: BlockRequest): Promise<BlockAnswer>
}

export interface LayoutToasts {
  success(title: string, message?: string): unknown
  error(title: string, message?: string): unknown
}

export interface QuotaFigures {
  usedBytes: number
  limitBytes: number
  usedPercent: number
  planName: string
}

/** What a fetched body brings besides its content: the parts the list summaries lack. */
export interface BodyExtras {
  cc?: unknown
  headers?: unknown
  dispositionNotificationTo?: unknown
}

export interface MailLayoutOptions {
  mailboxId: () => string
  initialQuery: StartQuery
  /** The mailbox setting `conversationView`; followed whenever it is a boolean. */
  conversationView: () => unknown
  writeQuery?: (values: Record<'folder' | 'tool' | 'msg', string | null>) => void
  api: LayoutServiceClient
  toasts: LayoutToasts
  events?: MailLayoutEvents
  /** Replaces the loaded messages as the list's source when given (an embedding view's own list). */
  externalMessages?: () => MessageSummary[] | undefined
  now?: () => number
  /** Folder operations on the service; the application's client unless given. */
  folderApi?: FolderServiceClient
  /** Asks the user before a deletion; the application's confirmation dialog unless given. */
  confirm?: (options: ConfirmationOptions) => Promise<boolean>
  /** The label store of a mailbox; the shared one unless given. */
  labelStore?: (mailboxId: string) => LabelStore
  /** Texts of the catalogue in the active language (the confirmations' texts). */
  translate?: TranslateFn
  /** Answers searches from the device's copy before the service does. */
  localSearch?: LocalSearch
}

function errorText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : 'Please try again'
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/** The summary fields a message detail adds: Cc, headers and the read-receipt address. */
function applyExtras(message: ReaderMessage, extras: BodyExtras | undefined): void {
  if (!extras) return
  if (extras.cc !== undefined) {
    const cc = readRecipientList(extras.cc) as Array<Address | string>
    if (cc.length > 0) message.ccAddresses = cc
  }
  if (isRecord(extras.headers)) {
    const headers: Record<string, string> = {}
    for (const [name, value] of Object.entries(extras.headers)) if (typeof value === 'string') headers[name] = value
    message.headers = headers
  }
  if (typeof extras.dispositionNotificationTo === 'string' && extras.dispositionNotificationTo) {
    message.dispositionNotificationTo = extras.dispositionNotificationTo
  }
}

export function createMailLayoutState(options: MailLayoutOptions) {
  const now = options.now ?? Date.now
  const events: MailLayoutEvents = options.events ?? {}
  const start = readStartQuery(options.initialQuery)

  const activeFolder = ref(start.folder)
  const activeTool = ref<SideTool>(start.tool)
  const pendingMessage = ref<string | null>(start.pendingMessage)
  let pendingFolder = start.pendingFolder
  const messages = ref<MessageSummary[]>([])
  const companionMessages = ref<MessageSummary[]>([])
  const selectedMessages = ref<string[]>([])
  const activeLabel = ref<string | null>(null)
  const viewingThread = ref<string | null>(null)
  const viewingThreadMessages = ref<ReaderMessage[]>([])
  const replyingToMsgId = ref<string | null>(null)
  const showCompose = ref(false)
  const threadingEnabled = ref(true)
  const kbdHelpOpen = ref(false)
  /** The newest message of the row under the list's keyboard cursor; the list keeps it current. */
  const listCursor = ref<string | null>(null)
  const sidebarOpen = ref(false)
  const desktopSidebarCollapsed = ref(readStorage(SIDEBAR_COLLAPSED_KEY) === '1')
  const folders = shallowRef<SystemFolder[]>(initialSystemFolders())
  const customFolders = shallowRef<CustomFolder[]>([])
  const adjustments = createUnreadAdjustments()
  const storageUsed = ref(0)
  const storageTotal = ref(0)
  const storagePercent = ref(0)
  const planName = ref('')

  const labelStoreOf = options.labelStore ?? useLabelStore
  const currentLabelStore = () => labelStoreOf(options.mailboxId())
  /** The labels the sidebar lists: the store's visible ones. */
  const labels = computed(() => sidebarLabels(currentLabelStore().visibleLabels.value))

  const search = useMailSearch({
    mailboxId: options.mailboxId,
    api: options.api,
    onError: (message) => options.toasts.error(actionText('searchFailed'), message),
    localSearch: options.localSearch,
  })
  const { searchQuery, searchResults } = search

  watch(
    options.conversationView,
    (value) => {
      if (typeof value === 'boolean') threadingEnabled.value = value
    },
    { immediate: true },
  )

  // A search text that no longer names the active label leaves the label.
  watch(searchQuery, (text) => {
    if (activeLabel.value && (!text.trim() || !text.includes(`label:${activeLabel.value}`))) activeLabel.value = null
  })

  if (options.writeQuery) {
    const write = options.writeQuery
    watch([activeFolder, activeTool, viewingThread], ([folder, tool, message]) => {
      write(mirroredQuery({ folder, tool, message }))
    })
  }

  const sourceMessages = computed(() => options.externalMessages?.() ?? messages.value)
  const lists = computed(() =>
    deriveLists({
      messages: sourceMessages.value,
      companionMessages: companionMessages.value,
      searchResults: searchResults.value,
      searchQuery: searchQuery.value,
      activeFolder: activeFolder.value,
      threadingEnabled: threadingEnabled.value,
    }),
  )
  const filteredMessages = computed(() => lists.value.filteredMessages)
  const threadedMessages = computed(() => lists.value.threadedMessages)
  const totalMessageCount = computed(() => lists.value.totalMessageCount)
  const viewingThreadSubject = computed(() => {
    const first = viewingThreadMessages.value[0]
    if (!first) return ''
    return first.subject.replace(/^\s*(re|fwd|fw)\s*:\s*/i, '').trim()
  })

  // ---------------------------------------------------------------- list feeding

  function setMessages(list: readonly MessageSummary[], setOptions: { append?: boolean } = {}): void {
    if (setOptions.append) {
      const present = new Set(messages.value.map((message) => message._id))
      const added = list.filter((message) => !present.has(message._id))
      if (added.length > 0) messages.value = [...messages.value, ...added]
    } else {
      messages.value = [...list]
    }
    const pending = pendingMessage.value
    if (pending && messages.value.some((message) => message._id === pending)) {
      pendingMessage.value = null
      events.openEmail?.(pending)
    }
  }

  function setCompanionMessages(list: readonly MessageSummary[]): void {
    companionMessages.value = [...list]
  }

  function findMessage(id: string): MessageSummary | undefined {
    return (
      messages.value.find((message) => message._id === id) ??
      companionMessages.value.find((message) => message._id === id)
    )
  }

  function updateMessageBody(
    id: string,
    html: string,
    text: string,
    attachments?: Attachment[],
    extras?: BodyExtras,
  ): void {
    const touched = new Set<MessageSummary>()
    for (const list of [messages.value, viewingThreadMessages.value, companionMessages.value, searchResults.value]) {
      for (const message of list) {
        if (message._id !== id || touched.has(message)) continue
        touched.add(message)
        message.bodyHtml = html
        message.bodyText = text
        if (attachments) {
          message.attachments = attachments
          message.attachmentCount = attachments.length
          message.hasAttachments = attachments.length > 0
        }
        applyExtras(message as ReaderMessage, extras)
      }
    }
  }

  /** A message renamed by the service (a read flag changes its file name) keeps its place on screen. */
  function replaceIdentifier(oldId: string, newId: string): void {
    if (oldId === newId) return
    if (viewingThread.value === oldId) viewingThread.value = newId
    if (replyingToMsgId.value === oldId) replyingToMsgId.value = newId
    if (selectedMessages.value.includes(oldId)) {
      selectedMessages.value = selectedMessages.value.map((id) => (id === oldId ? newId : id))
    }
  }

  // ---------------------------------------------------------------- the open conversation

  function openEmail(id: string): void {
    const conversation = conversationOf(id, {
      messages: messages.value,
      companionMessages: companionMessages.value,
      searchResults: searchResults.value,
      activeFolder: activeFolder.value,
      threadingEnabled: threadingEnabled.value,
    })
    if (!conversation) return
    for (const message of conversation) message.isRead = true
    viewingThreadMessages.value = conversation as ReaderMessage[]
    viewingThread.value = id
  }

  function clearConversation(): void {
    viewingThread.value = null
    viewingThreadMessages.value = []
    replyingToMsgId.value = null
  }

  function closeEmailView(): void {
    const target = closingTarget(viewingThread.value, viewingThreadMessages.value, activeFolder.value)
    clearConversation()
    if ((target && target !== activeFolder.value) || searchQuery.value || activeLabel.value) {
      handleSelectFolder(target || activeFolder.value)
    }
  }

  // ---------------------------------------------------------------- compose, reply, star, block

  function compose(): void {
    showCompose.value = true
    clearConversation()
    sidebarOpen.value = false
    events.compose?.()
  }

  function closeCompose(): void {
    showCompose.value = false
  }

  function replyToMessage(message: Pick<MessageSummary, '_id'>): void {
    replyingToMsgId.value = message._id
  }

  function forwardMessage(message: Pick<MessageSummary, '_id'>): void {
    replyingToMsgId.value = message._id
  }

  function cancelReply(): void {
    replyingToMsgId.value = null
  }

  async function toggleStar(id: string): Promise<void> {
    const message = messages.value.find((entry) => entry._id === id)
    if (!message) return
    const previous = message.isStarred
    message.isStarred = !previous
    const mailboxId = options.mailboxId()
    if (!mailboxId) return
    try {
      await options.api.setStarred(mailboxId, id, !previous)
    } catch (error) {
      message.isStarred = previous
      console.error('Star toggle failed:', error)
      options.toasts.error(actionText('starFailed'), errorText(error))
    }
  }

  async function blockSender(message: Pick<MessageSummary, 'fromAddress'>): Promise<void> {
    const mailboxId = options.mailboxId()
    if (!mailboxId) return
    try {
      await options.api.createBlock(mailboxId, { blockType: 'email', value: message.fromAddress })
      options.toasts.success(actionText('senderBlocked'), message.fromAddress)
    } catch (error) {
      options.toasts.error(actionText('blockSenderFailed'), errorText(error))
    }
  }

  // ---------------------------------------------------------------- selection

  function toggleSelect(id: string): void {
    selectedMessages.value = selectedMessages.value.includes(id)
      ? selectedMessages.value.filter((entry) => entry !== id)
      : [...selectedMessages.value, id]
  }

  function setSelection(ids: readonly string[]): void {
    selectedMessages.value = [...ids]
  }

  function extendSelection(ids: readonly string[]): void {
    const present = new Set(selectedMessages.value)
    const added = ids.filter((id) => !present.has(id) && (present.add(id), true))
    if (added.length > 0) selectedMessages.value = [...selectedMessages.value, ...added]
  }

  function clearSelection(): void {
    if (selectedMessages.value.length > 0) selectedMessages.value = []
  }

  function toggleThreading(): void {
    threadingEnabled.value = !threadingEnabled.value
  }

  // ---------------------------------------------------------------- folders, tools, sidebar

  /** `askedAt`: the `unreadRevision()` noted when the counts were requested. */
  function updateFolders(list: readonly SystemFolder[], askedAt?: number): void {
    folders.value = withRecentAdjustments(list, adjustments, now(), askedAt)
  }

  /** Numbers the local unread changes; a count pass notes it before asking the service. */
  function unreadRevision(): number {
    return adjustments.revision
  }

  function setCustomFolders(list: readonly CustomFolder[]): void {
    customFolders.value = [...list]
    adoptPendingFolder(list)
  }

  /**
   * The address named one of the user's own folders (a reload there, a jump
   * from another account's tree): open it once the first folder list shows
   * it exists, unless the user has gone elsewhere meanwhile.
   */
  function adoptPendingFolder(list: readonly CustomFolder[]): void {
    const slug = pendingFolder
    if (slug === null) return
    pendingFolder = null
    if (!list.some((folder) => folder.slug === slug)) return
    if (activeFolder.value !== 'inbox' || viewingThread.value || searchQuery.value) return
    activeFolder.value = slug
    events.selectFolder?.(slug)
  }

  function adjustFolderUnread(slug: string, delta: number): number {
    const next = folders.value.map((folder) => ({ ...folder }))
    const count = adjustUnread(next, adjustments, slug, delta, now())
    folders.value = next
    return count
  }

  function updateQuota(quota: QuotaFigures): void {
    storageUsed.value = quota.usedBytes
    storageTotal.value = quota.limitBytes
    storagePercent.value = quota.usedPercent
    planName.value = quota.planName
  }

  function handleSelectFolder(slug: string): void {
    pendingFolder = null
    activeTool.value = ''
    showCompose.value = false
    clearConversation()
    clearSelection()
    activeLabel.value = null
    if (searchQuery.value) search.setSearchQuery('')
    sidebarOpen.value = false
    activeFolder.value = slug
    events.selectFolder?.(slug)
  }

  function handleSelectTool(tool: SideToolName): void {
    activeTool.value = activeTool.value === tool ? '' : tool
    showCompose.value = false
    clearConversation()
    sidebarOpen.value = false
  }

  function openSidebar(): void {
    sidebarOpen.value = true
  }

  function closeSidebar(): void {
    sidebarOpen.value = false
  }

  function toggleDesktopSidebar(): void {
    desktopSidebarCollapsed.value = !desktopSidebarCollapsed.value
    writeStorage(SIDEBAR_COLLAPSED_KEY, desktopSidebarCollapsed.value ? '1' : '0')
  }

  function setSearchQuery(text: string): void {
    search.setSearchQuery(text)
  }

  // ---------------------------------------------------------------- labels, folder and label management

  function handleSelectLabel(slug: string): void {
    activeTool.value = ''
    clearConversation()
    sidebarOpen.value = false
    activeLabel.value = slug
    search.setSearchQuery(`label:${slug}`)
  }

  const confirm = options.confirm ?? ((confirmation: ConfirmationOptions) => useConfirmation().showConfirmation(confirmation))
  const texts: TranslateFn = options.translate ?? translate
  const folderManagement = createFolderManagement({
    mailboxId: options.mailboxId,
    api: options.folderApi ?? mailApi,
    toasts: options.toasts,
    confirm,
    t: texts,
    customFolders,
    activeFolder: () => activeFolder.value,
    selectFolder: handleSelectFolder,
  })
  const labelManagement = createLabelManagement({
    store: currentLabelStore,
    toasts: options.toasts,
    confirm,
    t: texts,
    activeLabel,
    clearSearch: () => search.setSearchQuery(''),
  })

  function dispose(): void {
    search.cancelPending()
  }

  return {
    // state
    activeFolder,
    activeTool,
    pendingMessage,
    messages,
    companionMessages,
    selectedMessages,
    searchQuery,
    searchResults,
    searching: search.searching,
    searchNotice: search.searchNotice,
    activeLabel,
    viewingThread,
    viewingThreadMessages,
    viewingThreadSubject,
    replyingToMsgId,
    showCompose,
    threadingEnabled,
    kbdHelpOpen,
    listCursor,
    sidebarOpen,
    desktopSidebarCollapsed,
    folders,
    customFolders,
    storageUsed,
    storageTotal,
    storagePercent,
    planName,
    labels,
    filteredMessages,
    threadedMessages,
    totalMessageCount,
    events,
    // operations
    setMessages,
    setCompanionMessages,
    findMessage,
    updateMessageBody,
    replaceIdentifier,
    openEmail,
    closeEmailView,
    compose,
    closeCompose,
    replyToMessage,
    forwardMessage,
    cancelReply,
    toggleStar,
    blockSender,
    toggleSelect,
    setSelection,
    extendSelection,
    clearSelection,
    toggleThreading,
    updateFolders,
    unreadRevision,
    setCustomFolders,
    adjustFolderUnread,
    updateQuota,
    handleSelectFolder,
    handleSelectTool,
    openSidebar,
    closeSidebar,
    toggleDesktopSidebar,
    setSearchQuery,
    handleSelectLabel,
    handleCreateFolder: folderManagement.createFolder,
    handleRenameFolder: folderManagement.renameFolder,
    handleDeleteFolder: folderManagement.deleteFolder,
    handleCreateLabel: labelManagement.createLabel,
    handleRenameLabel: labelManagement.renameLabel,
    handleRecolorLabel: labelManagement.recolorLabel,
    handleDeleteLabel: labelManagement.deleteLabel,
    dispose,
  }
}

export type MailLayoutState = ReturnType<typeof createMailLayoutState>
