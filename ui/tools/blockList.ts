/**
 * The mailbox's block list, shared by the block list tool and the Rules page:
 * reading the service's answer into flat entries, telling an address from a
 * domain, and adding or lifting a block. Blocking itself is enforced by the
 * service on every delivery.
 */
import { mailApi } from '@/api/mailApiService'
import type { BlockEntry, BlocklistAnswer, BlockRequest } from '@/api/types'

export type BlockType = BlockRequest['blockType']

/** What the views need of the service client. */
export type BlockListApi = Pick<typeof mailApi, 'getBlocklist' | 'createBlock' | 'deleteBlock'>

/** One entry as a list shows it; `id` is empty when the service gave none. */
export interface BlockListRow {
  id: string
  blockType: BlockType
  /** The stored value: an address, or a domain without "*@". */
  value: string
  /** The text a list shows: the address, or "*@" and the domain. */
  label: string
}

export interface BlockListRows {
  emails: BlockListRow[]
  domains: BlockListRow[]
}

type LooseEntry = Partial<BlockEntry> & { address?: unknown; email?: unknown; domain?: unknown }

function text(value: unknown): string {
  return typeof value === 'string' ? value : ''
}

function toRow(entry: LooseEntry, blockType: BlockType): BlockListRow {
  const own = blockType === 'email' ? text(entry.address) || text(entry.email) : text(entry.domain)
  const value = text(entry.value) || own
  const shown = own || text(entry.value)
  return {
    id: text(entry._id),
    blockType,
    value,
    label: blockType === 'domain' && shown ? `*@${shown}` : shown,
  }
}

/** The service's answer as two lists; entries without any text are left out. */
export function blockListRows(answer: Partial<BlocklistAnswer> | null | undefined): BlockListRows {
  const list = (entries: unknown, blockType: BlockType) =>
    (Array.isArray(entries) ? (entries as LooseEntry[]) : [])
      .filter((entry) => entry && typeof entry === 'object')
      .map((entry) => toRow(entry, blockType))
      .filter((row) => row.value !== '')
  return { emails: list(answer?.blockedEmails, 'email'), domains: list(answer?.blockedDomains, 'domain') }
}

/**
 * What a typed text blocks: text starting with "@" is a domain (all leading at
 * signs removed), anything else an address. Null when nothing is left.
 */
export function blockRequestFor(typed: string): BlockRequest | null {
  const trimmed = typed.trim()
  if (!trimmed) return null
  if (trimmed.startsWith('@')) {
    const domain = trimmed.replace(/^@+/, '')
    return domain ? { blockType: 'domain', value: domain } : null
  }
  return { blockType: 'email', value: trimmed }
}

export async function loadBlockList(mailboxId: string, api: BlockListApi = mailApi): Promise<BlockListRows> {
  return blockListRows(await api.getBlocklist(mailboxId))
}

/** Adds a block; fails with "No block id returned" when the service names no entry. */
export async function addBlock(
  mailboxId: string,
  request: BlockRequest,
  api: BlockListApi = mailApi,
): Promise<BlockListRow> {
  const answer = await api.createBlock(mailboxId, request)
  const block = answer?.block as LooseEntry | undefined
  if (!block || !text(block._id)) throw new Error('No block id returned')
  return toRow({ ...block, value: text(block.value) || request.value }, request.blockType)
}

/** Lifts a block; an entry without identifier cannot be lifted and is refused. */
export async function removeBlock(mailboxId: string, row: Pick<BlockListRow, 'id'>, api: BlockListApi = mailApi): Promise<void> {
  if (!row.id) throw new Error('This entry cannot be unblocked')
  await api.deleteBlock(mailboxId, row.id)
}
