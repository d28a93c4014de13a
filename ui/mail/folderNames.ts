/**
 * Folder slugs are how the interface names folders; the service knows them
 * by folder name (system folders) or by path (the user's own folders).
 */

/** Service names of the system folders, by slug. */
export const SYSTEM_FOLDER_NAMES: Readonly<Record<string, string>> = Object.freeze({
  inbox: 'INBOX',
  sent: 'Sent',
  drafts: 'Drafts',
  spam: 'Junk',
  junk: 'Junk',
  trash: 'Trash',
  archive: 'Archive',
})

/** Slugs the interface gives a meaning of its own; a custom folder never takes one. */
export const RESERVED_SLUGS: ReadonlySet<string> = new Set([
  'inbox',
  'sent',
  'drafts',
  'spam',
  'junk',
  'trash',
  'archive',
  'scheduled',
  'starred',
  'snoozed',
  'outbox',
  'anywhere',
  'all',
])

/** A folder of the user's own, as the interface lists it. */
export interface CustomFolder {
  name: string
  slug: string
  count: number
  /** The folder's path on the service: what every request names it by. */
  path: string
}

export function isSystemFolderSlug(slug: string): boolean {
  return Object.hasOwn(SYSTEM_FOLDER_NAMES, slug)
}

/**
 * The slug of a folder name: lower case, runs of white space as "-", every
 * other character outside a-z, 0-9 and "-" dropped. May be empty (a name in
 * another script) or collide with another folder's slug.
 */
export function folderSlugFromName(name: string): string {
  let lower = name.toLowerCase()
  if (lower.startsWith('.')) lower = lower.slice(1)
  return lower.replace(/\s+/g, '-').replace(/[^a-z0-9-]/g, '')
}

/**
 * The folder name a request for `slug` must carry. Custom folders are asked
 * for by their path: their slug loses letters outside a-z ("Bücher" gives
 * "bcher") and may be one of several alike, so it cannot stand for the folder.
 */
export function serviceFolderName(slug: string, customFolders: readonly CustomFolder[] = []): string {
  const system = SYSTEM_FOLDER_NAMES[slug]
  if (system) return system
  const custom = customFolders.find((folder) => folder.slug === slug)
  return custom ? custom.path : slug
}

/** The label a folder goes by in texts: its name for a custom folder, else the slug with a capital. */
export function capitalised(slug: string): string {
  return slug ? slug.charAt(0).toUpperCase() + slug.slice(1) : slug
}

/** The key of a folder's memory and page state: mailbox and slug joined by "-". */
export function folderKey(mailboxId: string, slug: string): string {
  return `${mailboxId}-${slug}`
}
