/**
 * Turns the service's folder list into the two lists the mail screen shows:
 * the system folders in their fixed order with Scheduled among them, and the
 * user's own folders with a slug each.
 */
import type { WireFolder } from '@/api/types'
import { folderSlugFromName, RESERVED_SLUGS, type CustomFolder } from './folderNames'

/** One entry of the system folder list. */
export interface SystemFolder {
  name: string
  slug: string
  count: number
  unread: number
}

/** A service folder with its counts read leniently. */
export interface ListedFolder {
  name: string
  path: string
  unread: number
  total: number
}

function count(...values: unknown[]): number {
  for (const value of values) {
    if (typeof value === 'number' && Number.isFinite(value)) return Math.max(0, value)
  }
  return 0
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : ''
}

export function readListedFolders(folders: unknown): ListedFolder[] {
  if (!Array.isArray(folders)) return []
  return folders
    .filter((folder): folder is WireFolder => typeof folder === 'object' && folder !== null)
    .map((folder) => ({
      name: text(folder.name),
      path: text(folder.path),
      unread: count(folder.unreadCount, folder.unread),
      total: count(folder.totalCount, folder.total),
    }))
}

const SYSTEM_ORDER: ReadonlyArray<{ name: string; slug: string; keys: readonly string[] }> = [
  { name: 'Inbox', slug: 'inbox', keys: ['inbox'] },
  { name: 'Sent', slug: 'sent', keys: ['sent'] },
  { name: 'Drafts', slug: 'drafts', keys: ['drafts'] },
  { name: 'Spam', slug: 'spam', keys: ['spam', 'junk'] },
  { name: 'Trash', slug: 'trash', keys: ['trash'] },
  { name: 'Archive', slug: 'archive', keys: ['archive'] },
]

const SYSTEM_KEYS = new Set(['inbox', 'sent', 'drafts', 'spam', 'trash', 'archive', 'junk'])

function matchesKey(folder: ListedFolder, key: string): boolean {
  const name = folder.name.toLowerCase()
  const path = folder.path.toLowerCase()
  return name === key || path === key || path === `.${key}`
}

export function buildSystemFolders(folders: readonly ListedFolder[]): SystemFolder[] {
  const list: SystemFolder[] = SYSTEM_ORDER.map(({ name, slug, keys }) => {
    const match = folders.find((folder) => keys.some((key) => matchesKey(folder, key)))
    return { name, slug, count: match?.total ?? 0, unread: match?.unread ?? 0 }
  })
  list.splice(3, 0, { name: 'Scheduled', slug: 'scheduled', count: 0, unread: 0 })
  return list
}

function withoutLeadingDot(value: string): string {
  return value.startsWith('.') ? value.slice(1) : value
}

/** A slug no other folder holds: the natural one when free, else a numbered one. */
function uniqueSlug(natural: string, taken: Set<string>): string {
  if (natural && !taken.has(natural)) return natural
  const base = natural || 'folder'
  for (let n = natural ? 2 : 1; ; n++) {
    const candidate = `${base}-${n}`
    if (!taken.has(candidate)) return candidate
  }
}

export function buildCustomFolders(folders: readonly ListedFolder[]): CustomFolder[] {
  const custom = folders.filter((folder) => {
    const key = withoutLeadingDot((folder.path || folder.name).toLowerCase())
    return key !== '' && !SYSTEM_KEYS.has(key)
  })
  const taken = new Set<string>(RESERVED_SLUGS)
  const natural = custom.map((folder) => folderSlugFromName(withoutLeadingDot(folder.path || folder.name)))
  // Natural slugs go first so that a folder keeps its slug whatever comes before it.
  const firstHolder = new Map<string, number>()
  natural.forEach((slug, index) => {
    if (slug && !taken.has(slug) && !firstHolder.has(slug)) firstHolder.set(slug, index)
  })
  for (const slug of firstHolder.keys()) taken.add(slug)
  return custom.map((folder, index) => {
    const own = natural[index] ?? ''
    const slug = firstHolder.get(own) === index ? own : uniqueSlug(own, taken)
    taken.add(slug)
    return { name: folder.name || folder.path, slug, count: folder.total, path: folder.path || folder.name }
  })
}
