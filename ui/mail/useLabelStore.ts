/**
 * The labels of a mailbox, one self-loading store per mailbox shared by every
 * view of the page. Operations change the list at once and resolve with their
 * outcome; a failure is also kept in `error` (the last one) and its change is
 * taken back, so the list never shows what the service does not hold. Only
 * the mailbox-less store keeps its labels locally.
 */
import { computed, ref, type ComputedRef, type Ref } from 'vue'
import { mailApi } from '@/api/mailApiService'
import type { Label as WireLabel, LabelInput } from '@/api/types'
import type { LabelOutcome } from './mailViewContext'
import { automaticLabelColor, labelSlug, readLabelColor, wireLabelColor } from './labelColors'

export const ANONYMOUS_LABEL_STORE = '__anon__'

export interface MailLabel {
  _id: string
  mailboxId: string
  slug: string
  displayName: string
  color: string
  parentSlug: string | null
  visibility: string
  showInMessageList: boolean
  showInImap: boolean
  sortOrder: number
  unreadCount: number
}

export interface LabelFields {
  slug?: string
  displayName: string
  color?: string
  parentSlug?: string | null
  visibility?: string
  showInMessageList?: boolean
  showInImap?: boolean
}

export type LabelChanges = Partial<Omit<MailLabel, '_id' | 'mailboxId'>>

export type LabelServiceClient = Pick<
  typeof mailApi,
  'getLabels' | 'createLabel' | 'updateLabel' | 'deleteLabel' | 'applyLabel' | 'removeLabel'
>

export interface LabelStore {
  readonly mailboxId: string
  labels: Ref<MailLabel[]>
  loading: Ref<boolean>
  error: Ref<string | null>
  bySlug: ComputedRef<Map<string, MailLabel>>
  byRootParent: ComputedRef<Map<string | null, MailLabel[]>>
  visibleLabels: ComputedRef<MailLabel[]>
  reload(): Promise<void>
  createLabel(fields: LabelFields): Promise<LabelOutcome & { label?: MailLabel }>
  updateLabel(id: string, changes: LabelChanges): Promise<LabelOutcome>
  deleteLabel(id: string): Promise<LabelOutcome>
  applyLabel(messageId: string, slug: string): Promise<LabelOutcome>
  removeLabel(messageId: string, slug: string): Promise<LabelOutcome>
}

const DONE: LabelOutcome = Object.freeze({ ok: true, error: null })

/**
 * The slug of a new label: the name's own when it has one that is free, else
 * the first free numbered form of it ("bcher-2"), or of "label" when nothing
 * of the name is left (a name in Greek letters).
 */
export function freeLabelSlug(displayName: string, taken: ReadonlySet<string>): string {
  const base = labelSlug(displayName) || 'label'
  if (!taken.has(base)) return base
  for (let n = 2; ; n += 1) {
    const suffix = `-${n}`
    const candidate = base.slice(0, 60 - suffix.length) + suffix
    if (!taken.has(candidate)) return candidate
  }
}

function text(value: unknown, fallback = ''): string {
  return typeof value === 'string' ? value : fallback
}

function number(value: unknown, fallback = 0): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback
}

export function normaliseLabel(raw: WireLabel | Record<string, unknown>, mailboxId: string): MailLabel {
  const record = raw as Record<string, unknown>
  return {
    _id: text(record._id),
    mailboxId: text(record.mailboxId, mailboxId),
    slug: text(record.slug),
    displayName: text(record.displayName) || text(record.slug),
    color: readLabelColor(record.color),
    parentSlug: typeof record.parentSlug === 'string' && record.parentSlug ? record.parentSlug : null,
    visibility: text(record.visibility, 'show') || 'show',
    showInMessageList: record.showInMessageList !== false,
    showInImap: record.showInImap !== false,
    sortOrder: number(record.sortOrder),
    unreadCount: number(record.unreadCount),
  }
}

function failureText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : 'Label request failed'
}

function toWire(changes: LabelChanges | LabelFields): LabelInput {
  const wire: LabelInput = { ...changes }
  if (typeof changes.color === 'string') wire.color = wireLabelColor(changes.color)
  return wire
}

export function createLabelStore(mailboxId: string, api: LabelServiceClient, now: () => number = Date.now): LabelStore {
  const local = mailboxId === ANONYMOUS_LABEL_STORE
  const labels = ref<MailLabel[]>([])
  const loading = ref(false)
  const error = ref<string | null>(null)

  const bySlug = computed(() => new Map(labels.value.map((label) => [label.slug, label])))
  const byRootParent = computed(() => {
    const groups = new Map<string | null, MailLabel[]>()
    for (const label of labels.value) {
      const group = groups.get(label.parentSlug) ?? []
      group.push(label)
      groups.set(label.parentSlug, group)
    }
    for (const group of groups.values()) group.sort((a, b) => a.sortOrder - b.sortOrder)
    return groups
  })
  const visibleLabels = computed(() =>
    labels.value.filter(
      (label) => label.visibility !== 'hide' && (label.visibility !== 'show-if-unread' || label.unreadCount > 0),
    ),
  )

  async function reload(): Promise<void> {
    if (local) return
    loading.value = true
    error.value = null
    try {
      const answer = await api.getLabels(mailboxId)
      const list = Array.isArray(answer?.labels) ? answer.labels : []
      labels.value = list.map((label) => normaliseLabel(label, mailboxId))
    } catch (failure) {
      error.value = failureText(failure)
    } finally {
      loading.value = false
    }
  }

  function failed(failure: unknown): LabelOutcome {
    error.value = failureText(failure)
    return { ok: false, error: error.value }
  }

  async function createLabel(fields: LabelFields): Promise<LabelOutcome & { label?: MailLabel }> {
    const record: MailLabel = {
      _id: `local-${now()}`,
      mailboxId,
      slug: fields.slug || freeLabelSlug(fields.displayName, new Set(labels.value.map((label) => label.slug))),
      displayName: fields.displayName,
      color: fields.color || automaticLabelColor(labels.value.length),
      parentSlug: fields.parentSlug ?? null,
      visibility: fields.visibility ?? 'show',
      showInMessageList: fields.showInMessageList ?? true,
      showInImap: fields.showInImap ?? true,
      sortOrder: labels.value.length,
      unreadCount: 0,
    }
    if (local) {
      labels.value = [...labels.value, record]
      return { ...DONE, label: record }
    }
    // Shown at once; taken back when the service does not create it.
    labels.value = [...labels.value, record]
    const withoutRecord = () => labels.value.filter((label) => label._id !== record._id)
    try {
      const { _id: _local, mailboxId: _mailbox, unreadCount: _unread, ...fieldsToSend } = record
      const answer = await api.createLabel(mailboxId, toWire(fieldsToSend))
      if (!answer || typeof answer.label !== 'object' || answer.label === null) {
        throw new Error('The service did not return the label')
      }
      const created = normaliseLabel(answer.label, mailboxId)
      labels.value = [...withoutRecord(), created]
      return { ...DONE, label: created }
    } catch (failure) {
      labels.value = withoutRecord()
      return failed(failure)
    }
  }

  async function updateLabel(id: string, changes: LabelChanges): Promise<LabelOutcome> {
    const before = labels.value.find((label) => label._id === id)
    labels.value = labels.value.map((label) => (label._id === id ? { ...label, ...changes } : label))
    if (local) return DONE
    try {
      const answer = await api.updateLabel(mailboxId, id, toWire(changes))
      if (answer && typeof answer.label === 'object' && answer.label !== null) {
        const updated = normaliseLabel(answer.label, mailboxId)
        labels.value = labels.value.map((label) => (label._id === id ? { ...label, ...updated } : label))
      }
      return DONE
    } catch (failure) {
      if (before) labels.value = labels.value.map((label) => (label._id === id ? before : label))
      return failed(failure)
    }
  }

  async function deleteLabel(id: string): Promise<LabelOutcome> {
    const at = labels.value.findIndex((label) => label._id === id)
    const removed = labels.value[at]
    labels.value = labels.value.filter((label) => label._id !== id)
    if (local) return DONE
    try {
      await api.deleteLabel(mailboxId, id)
      return DONE
    } catch (failure) {
      if (removed && !labels.value.some((label) => label._id === id)) {
        const next = [...labels.value]
        next.splice(Math.min(at, next.length), 0, removed)
        labels.value = next
      }
      return failed(failure)
    }
  }

  async function applyLabel(messageId: string, slug: string): Promise<LabelOutcome> {
    if (local) return DONE
    try {
      await api.applyLabel(mailboxId, messageId, slug)
      return DONE
    } catch (failure) {
      return failed(failure)
    }
  }

  async function removeLabel(messageId: string, slug: string): Promise<LabelOutcome> {
    if (local) return DONE
    try {
      await api.removeLabel(mailboxId, messageId, slug)
      return DONE
    } catch (failure) {
      return failed(failure)
    }
  }

  return {
    mailboxId,
    labels,
    loading,
    error,
    bySlug,
    byRootParent,
    visibleLabels,
    reload,
    createLabel,
    updateLabel,
    deleteLabel,
    applyLabel,
    removeLabel,
  }
}

const stores = new Map<string, LabelStore>()

/** The shared label store of a mailbox; made and loaded on first use. */
export function useLabelStore(mailboxId?: string | null): LabelStore {
  const key = mailboxId || ANONYMOUS_LABEL_STORE
  let store = stores.get(key)
  if (!store) {
    store = createLabelStore(key, mailApi)
    stores.set(key, store)
    void store.reload()
  }
  return store
}
