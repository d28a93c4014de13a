/**
 * A small in-memory mail service for the mail view's tests: folders of
 * messages that move, disappear and change flags as the real service's do,
 * with failures and delays that a test can switch on per message or per
 * operation.
 */
import type {
  ChangeFeed,
  MessageDetail,
  MessageDetailAnswer,
  MessagesAnswer,
  MessagesQuery,
  Quota,
  ScheduledSubmission,
  WireMessageSummary,
} from '@/api/types'

export function wireMessage(id: string, overrides: Partial<WireMessageSummary> = {}): WireMessageSummary {
  return {
    filename: id,
    messageId: `<${id}@example.test>`,
    from: 'ann@example.test',
    fromName: 'Ann',
    to: ['me@example.test'],
    subject: `Subject ${id}`,
    preview: `Preview ${id}`,
    flags: { seen: false, flagged: false },
    date: new Date(Date.UTC(2024, 4, 1, 12, 0, Number(id.replace(/\D/g, '')) || 0)).toISOString(),
    ...overrides,
  }
}

export class FakeMailService {
  folders = new Map<string, WireMessageSummary[]>()
  /** Operation name → message identifiers whose request fails. */
  failing = new Map<string, Set<string>>()
  /** Operations that fail whatever they are asked. */
  down = new Set<string>()
  submissions: ScheduledSubmission[] = []
  changes: ChangeFeed = {}
  quota: Quota = { usedBytes: 1024 * 1024, limitBytes: 1024 * 1024 * 1024, usedPercent: 0.1, planName: 'Free' }
  calls: Array<{ op: string; args: unknown[] }> = []
  renames = new Map<string, string>()
  /** Message id → fields its `getMessage` answer carries besides or instead of the usual ones. */
  details = new Map<string, Partial<MessageDetail>>()
  private holds = new Map<string, Promise<void>>()

  /** Holds every answer of an operation until the returned function is called. */
  hold(op: string): () => void {
    let release: () => void = () => undefined
    this.holds.set(
      op,
      new Promise<void>((resolve) => {
        release = () => {
          this.holds.delete(op)
          resolve()
        }
      }),
    )
    return release
  }

  private async wait(op: string): Promise<void> {
    const held = this.holds.get(op)
    if (held) await held
  }

  constructor(folders: Record<string, WireMessageSummary[]> = {}) {
    for (const [name, list] of Object.entries(folders)) this.folders.set(name, [...list])
  }

  fail(op: string, ...ids: string[]): void {
    const set = this.failing.get(op) ?? new Set<string>()
    for (const id of ids) set.add(id)
    this.failing.set(op, set)
  }

  private check(op: string, id?: string, args?: unknown[]): void {
    this.calls.push({ op, args: args ?? (id === undefined ? [] : [id]) })
    if (this.down.has(op)) throw new Error(`${op} is down`)
    if (id !== undefined && this.failing.get(op)?.has(id)) throw new Error(`${op} failed for ${id}`)
  }

  callsOf(op: string): unknown[][] {
    return this.calls.filter((call) => call.op === op).map((call) => call.args)
  }

  private folderOf(id: string): [string, number] | null {
    for (const [name, list] of this.folders) {
      const at = list.findIndex((message) => message.filename === id)
      if (at !== -1) return [name, at]
    }
    return null
  }

  private list(name: string): WireMessageSummary[] {
    let list = this.folders.get(name)
    if (!list) {
      list = []
      this.folders.set(name, list)
    }
    return list
  }

  readonly api = {
    getMailbox: async () => ({ mailbox: { signature: '', signatureMode: 'manual' } }),
    getFolders: async () => {
      this.check('getFolders')
      return {
        folders: [...this.folders].map(([name, list]) => ({
          name,
          path: name,
          totalCount: list.length,
          unreadCount: list.filter((message) => !message.flags?.seen).length,
        })),
      }
    },
    getMessages: async (_mailboxId: string, query: MessagesQuery = {}): Promise<MessagesAnswer> => {
      this.calls.push({ op: 'getMessages', args: [query] })
      // The answer is what the folder held when the request arrived, as a real service's would be.
      const list = this.folders.get(String(query.folder)) ?? []
      const perPage = Number(query.perPage ?? 50)
      const page = Number(query.page ?? 1)
      const messages = structuredClone(list.slice((page - 1) * perPage, page * perPage))
      const total = list.length
      await this.wait('getMessages')
      if (this.down.has('getMessages')) throw new Error('getMessages is down')
      return { messages, pagination: { total, page, perPage } }
    },
    getMessage: async (_mailboxId: string, id: string, ..._rest: unknown[]): Promise<MessageDetailAnswer> => {
      this.check('getMessage', id)
      const usual = { html: `<p>Body of ${id}</p>`, text: `Body of ${id}`, attachments: [], cc: ['cc@example.test'] }
      return { message: { ...usual, ...this.details.get(id) } }
    },
    getChangesSince: async () => {
      this.check('getChangesSince')
      return this.changes
    },
    getQuota: async () => {
      this.check('getQuota')
      return this.quota
    },
    listSubmissions: async () => {
      this.check('listSubmissions')
      return this.submissions
    },
    setReadStatus: async (_mailboxId: string, id: string, read: boolean) => {
      await this.wait('setReadStatus')
      this.check('setReadStatus', id)
      const found = this.folderOf(id)
      if (found) {
        const message = this.folders.get(found[0])![found[1]]!
        message.flags = { ...message.flags, seen: read }
      }
      const renamed = this.renames.get(id)
      return renamed ? { newFilename: renamed } : {}
    },
    setStarred: async (_mailboxId: string, id: string, starred: boolean) => {
      this.check('setStarred', id)
      const found = this.folderOf(id)
      if (found) {
        const message = this.folders.get(found[0])![found[1]]!
        message.flags = { ...message.flags, flagged: starred }
      }
      return { message: 'ok' }
    },
    setStarVariant: async (_mailboxId: string, id: string, variant: string | null) => {
      this.check('setStarVariant', id, [id, variant])
      const found = this.folderOf(id)
      if (found) {
        const message = this.folders.get(found[0])![found[1]]! as WireMessageSummary & { starVariant?: string }
        message.flags = { ...message.flags, flagged: variant !== null }
        if (variant) message.starVariant = variant
        else delete message.starVariant
      }
      return { message: 'Star updated' }
    },
    moveMessage: async (_mailboxId: string, id: string, folder: string, source?: string) => {
      this.check('moveMessage', id, [id, folder, source])
      const found = this.folderOf(id)
      if (!found) throw new Error('Message not found')
      const [message] = this.folders.get(found[0])!.splice(found[1], 1)
      this.list(folder).push(message!)
      return { message: 'Message moved' }
    },
    deleteMessage: async (_mailboxId: string, id: string, folder?: string) => {
      this.check('deleteMessage', id, [id, folder])
      const found = this.folderOf(id)
      if (!found) throw new Error('Message not found')
      const [message] = this.folders.get(found[0])!.splice(found[1], 1)
      if (found[0] !== 'Trash' && found[0] !== 'Junk') this.list('Trash').push(message!)
      return { message: 'Message deleted' }
    },
    snoozeMessage: async (_mailboxId: string, id: string, when: string | Date, folder?: string) => {
      this.check('snoozeMessage', id, [id, when, folder])
      const found = this.folderOf(id)
      if (found) this.list('Snoozed').push(this.folders.get(found[0])!.splice(found[1], 1)[0]!)
      return { message: 'Message snoozed' }
    },
    unsnoozeMessage: async (_mailboxId: string, id: string) => {
      this.check('unsnoozeMessage', id)
      const found = this.folderOf(id)
      if (!found || found[0].toLowerCase() !== 'snoozed') throw new Error('Message is not snoozed')
      this.list('INBOX').push(this.folders.get(found[0])!.splice(found[1], 1)[0]!)
      return { message: 'Message unsnoozed' }
    },
    createBlock: async () => ({ block: { _id: 'b1', blockType: 'email' as const, value: 'x' } }),
    /** Every message whose subject holds the text, or that carries the label of "label:slug", with its folder. */
    searchMessages: async (_mailboxId: string, request: { q: string }) => {
      this.calls.push({ op: 'searchMessages', args: [request.q] })
      const q = request.q.trim().toLowerCase()
      const label = q.startsWith('label:') ? q.slice(6) : null
      const messages = [...this.folders].flatMap(([folder, list]) =>
        list
          .filter((message) => (label ? message.labelSlugs?.includes(label) : (message.subject ?? '').toLowerCase().includes(q)))
          .map((message) => ({ ...structuredClone(message), folder })),
      )
      return { messages }
    },
  }
}
