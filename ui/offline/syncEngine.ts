/**
 * Local-first reads of one mailbox. Every operation hands back what the local
 * copy holds at once, then asks the service and writes its answer back; the
 * service always wins over the local copy. Local failures are logged and
 * never hide the service's answer.
 */
import type { Attachment, MessageDetail, MessageSummary, WireMessageSummary } from '@/api/types'
import { archiveFetchedBody, type ArchivedBody } from './archiveHook'
import {
  downloadAttachment,
  prefetchAttachments,
  type AttachmentInfo,
  type AttachmentResult,
} from './attachmentSync'
import { bodyDetails, type BodyDetails } from './bodyDetails'
import { evictOldMessages } from './eviction'
import { orderPosition } from './orderedReads'
import type { CachedMessage } from './offlineRecords'
import { storedMessage } from './offlineStore'
import { sameData } from './sameData'
import { resolveOfflineMode } from './offlineMode'
import { isCacheable, type SyncContext } from './syncContext'
import { runWorkerPool } from './workerPool'

export interface LoadFolderOptions {
  page?: number
  perPage?: number
  mapApiMessage: (message: WireMessageSummary) => MessageSummary
}

export interface FolderPage {
  messages: MessageSummary[]
  total: number
}

export interface FolderResult {
  fromCache: MessageSummary[]
  /** The service's page once it arrived, or nothing when it failed; handed over before it is stored. */
  hydrate: Promise<FolderPage | null>
  /**
   * Settles once the page is in the local copy, or its write failed and was
   * logged; never rejects. What reads the local folder after a load waits for it.
   */
  written: Promise<void>
}

export interface LoadedBody extends BodyDetails {
  html: string
  text: string
  attachments: Attachment[]
}

export interface BodyResult {
  fromCache: LoadedBody | null
  hydrate: Promise<LoadedBody | null>
}

/** Records per slice when a whole folder is read: one slice stays well under a 50 ms task. */
export const FOLDER_SLICE = 1000
/** The local answer of a folder is its newest page, never more than this many records. */
export const LOCAL_ANSWER_LIMIT = 500

export interface StreamFolderOptions {
  /** Start after this record (the last one already shown); from the newest when absent. */
  after?: MessageSummary | null
  /** Called with each slice, newest to oldest; the slices come in order. */
  onSlice(records: MessageSummary[]): void
  /** Checked before each slice; the stream ends when it says so. */
  cancelled?: () => boolean
}

export interface SyncEngine {
  readonly mailboxId: string
  /** `fromCache` is the folder's newest page from the local copy, not the whole folder. */
  loadFolder(slug: string, serviceFolder: string, options: LoadFolderOptions): Promise<FolderResult>
  /**
   * Reads a folder's local records in slices, newest to oldest, handing each
   * slice over as it arrives; resolves with the number of records read. Reads
   * nothing when the local copy may not be used.
   */
  streamFolder(slug: string, options: StreamFolderOptions): Promise<number>
  /** The number of local records of a folder, counted in the index. */
  countFolder(slug: string): Promise<number>
  loadBody(messageId: string, serviceFolder: string): Promise<BodyResult>
  prefetchBodies(messageIds: readonly string[], serviceFolder: string): Promise<void>
  downloadAttachment(blobId: string, info?: AttachmentInfo): Promise<AttachmentResult>
  clear(): Promise<void>
  evictOldMessages(days: number): Promise<number>
}

const BODY_PREFETCH_WORKERS = 3

function hasContent(body: { html?: unknown; text?: unknown } | null | undefined): boolean {
  return Boolean(body && ((typeof body.html === 'string' && body.html) || (typeof body.text === 'string' && body.text)))
}

/** The body of a message detail as the engine hands it on and stores it. */
export function loadedBodyOf(message: MessageDetail | null | undefined): LoadedBody {
  return {
    html: typeof message?.html === 'string' ? message.html : '',
    text: typeof message?.text === 'string' ? message.text : '',
    attachments: Array.isArray(message?.attachments) ? message.attachments : [],
    ...bodyDetails(message),
  }
}

export function createSyncEngine(context: SyncContext): SyncEngine {
  const { mailboxId, store, api } = context
  /**
   * Page writes run one after another: two refreshes close together must not
   * interleave, or the older page's write could bring back a message the newer
   * one has just removed.
   */
  let pageWrites: Promise<void> = Promise.resolve()

  function archive(messageId: string, body: ArchivedBody): void {
    void archiveFetchedBody(
      {
        mailboxId,
        offline: context.offline(),
        store,
        accountEmail: context.accountEmail,
        fetchRaw: (id) => api.getRawMessage(mailboxId, id),
      },
      messageId,
      body,
    )
  }

  async function fetchPage(serviceFolder: string, page: number, perPage: number, options: LoadFolderOptions) {
    const answer = await api.getMessages(mailboxId, { folder: serviceFolder, page, perPage })
    const messages = (answer.messages ?? []).map((message) => options.mapApiMessage(message))
    const total = answer.pagination?.total
    return { messages, total: typeof total === 'number' ? total : messages.length }
  }

  /**
   * The newest N local records of the folder stand for what a first page of N
   * covers: those the page lacks were moved or deleted on the service. Later
   * pages cover an unknown stretch of the folder, so they only add and replace.
   * Only the identifiers of those N are read, so the cost follows the page,
   * not the folder.
   */
  async function reconcile(slug: string, page: number, messages: MessageSummary[]): Promise<void> {
    if (messages.length === 0) return
    if (page !== 1) {
      await store.putMessages(messages)
      return
    }
    const onPage = new Set(messages.map((message) => message._id))
    const newest = await store.getFolderSlice(slug, messages.length)
    const gone = newest.filter((record) => !onPage.has(record.id)).map((record) => record.id)
    if (gone.length > 0) await store.deleteMessages(gone)
    // A refresh mostly finds the page as it was: only what changed is written,
    // so an unchanged folder costs no write transaction at all.
    const held = new Map(newest.map((record) => [record.id, record]))
    const changed = messages.filter((message) => {
      const record = held.get(message._id)
      return !record || !sameData(storedMessage(message, store.mailboxId), record)
    })
    if (changed.length > 0) await store.putMessages(changed)
  }

  function queuePageWrite(slug: string, page: number, messages: MessageSummary[]): Promise<void> {
    pageWrites = pageWrites
      .then(() => reconcile(slug, page, messages))
      .catch((error: unknown) => {
        console.warn('[mail/sync] cache write failed:', error)
      })
    return pageWrites
  }

  async function loadFolder(slug: string, serviceFolder: string, options: LoadFolderOptions): Promise<FolderResult> {
    const page = options.page ?? 1
    const perPage = options.perPage ?? 500

    if (!isCacheable(context)) {
      const hydrate = fetchPage(serviceFolder, page, perPage, options).catch((error: unknown) => {
        console.warn('[mail/sync] online-only fetch failed:', error)
        return null
      })
      return { fromCache: [], hydrate, written: Promise.resolve() }
    }

    let fromCache: MessageSummary[] = []
    try {
      fromCache = await store.getFolderSlice(slug, Math.min(perPage, LOCAL_ANSWER_LIMIT))
    } catch (error) {
      console.warn('[mail/sync] cache read failed:', error)
    }

    // The page goes to the caller as soon as it arrives and is stored behind
    // its back: writing can take far longer than showing, above all on a cold
    // start. The records to store are copied first, since the caller may
    // change those it was handed before the write gets to them.
    const fetched = fetchPage(serviceFolder, page, perPage, options).then(
      (result) => ({ result, toStore: result.messages.map((message) => ({ ...message })) }),
      (error: unknown) => {
        console.warn('[mail/sync] network fetch failed:', error)
        return null
      },
    )
    const hydrate = fetched.then((fetchedPage) => fetchedPage?.result ?? null)
    const written = fetched.then((fetchedPage) =>
      fetchedPage ? queuePageWrite(slug, page, fetchedPage.toStore) : undefined,
    )
    return { fromCache, hydrate, written }
  }

  async function streamFolder(slug: string, options: StreamFolderOptions): Promise<number> {
    if (!isCacheable(context)) return 0
    const after = options.after
    let from = after ? orderPosition({ folder: slug, receivedAt: after.receivedAt, id: after._id }) : null
    let read = 0
    for (;;) {
      if (options.cancelled?.()) return read
      const slice: CachedMessage[] = await store.getFolderSlice(slug, FOLDER_SLICE, from)
      if (slice.length > 0) {
        read += slice.length
        options.onSlice(slice)
        const last = slice[slice.length - 1] as CachedMessage
        from = orderPosition(last)
      }
      if (slice.length < FOLDER_SLICE) return read
    }
  }

  async function loadBody(messageId: string, serviceFolder: string): Promise<BodyResult> {
    const cacheable = isCacheable(context)
    let fromCache: LoadedBody | null = null
    if (cacheable) {
      try {
        const stored = await store.getBody(messageId)
        if (stored && hasContent(stored)) {
          fromCache = { html: stored.html ?? '', text: stored.text ?? '', attachments: [], ...bodyDetails(stored) }
        }
      } catch (error) {
        console.warn('[mail/sync] body cache read failed:', error)
      }
    }

    const hydrate = (async (): Promise<LoadedBody | null> => {
      try {
        // Not a peek: the message is being opened.
        const { message } = await api.getMessage(mailboxId, messageId, serviceFolder)
        const body = loadedBodyOf(message)
        if (cacheable && hasContent(body)) {
          try {
            await store.putBody(messageId, body)
          } catch (error) {
            console.warn('[mail/sync] body cache write failed:', error)
          }
        }
        if (body.attachments.length > 0) void prefetchAttachments(context, messageId, body.attachments)
        archive(messageId, { html: body.html, text: body.text })
        return body
      } catch (error) {
        console.warn('[mail/sync] body fetch failed:', error)
        return null
      }
    })()
    return { fromCache, hydrate }
  }

  async function prefetchBodies(messageIds: readonly string[], serviceFolder: string): Promise<void> {
    if (!isCacheable(context) || messageIds.length === 0) return
    const stored = await Promise.all(messageIds.map((id) => store.getBody(id).catch(() => undefined)))
    const missing = messageIds.filter((_, index) => !hasContent(stored[index]))
    await runWorkerPool(missing, BODY_PREFETCH_WORKERS, async (messageId) => {
      // Peek: prefetching must never mark a message read.
      const { message } = await api.getMessage(mailboxId, messageId, serviceFolder, undefined, { peek: true })
      const body = loadedBodyOf(message)
      if (!hasContent(body)) return
      await store.putBody(messageId, body)
      archive(messageId, { html: body.html, text: body.text })
    })
  }

  return {
    mailboxId,
    loadFolder,
    streamFolder,
    countFolder: async (slug) => (isCacheable(context) ? store.countFolder(slug) : 0),
    loadBody,
    prefetchBodies,
    downloadAttachment: (blobId, info) => downloadAttachment(context, blobId, info),
    clear: () => store.clear(),
    evictOldMessages: (days) => evictOldMessages(store, resolveOfflineMode(context.offline()), days),
  }
}
