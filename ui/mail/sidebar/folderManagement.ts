/**
 * Creating, renaming and deleting the user's own folders from the sidebar.
 * The folder list changes only once the service has agreed; every outcome
 * ends in a notice.
 */
import type { ShallowRef } from 'vue'
import type { MailApiService } from '@/api/mailApiService'
import type { ConfirmationOptions } from '@/shell/useConfirmation'
import { folderSlugFromName, RESERVED_SLUGS, type CustomFolder } from '../folderNames'

export type FolderServiceClient = Pick<MailApiService, 'createFolderOnServer' | 'renameFolderOnServer' | 'deleteFolderOnServer'>

export type TranslateFn = (key: string, values?: Record<string, unknown>) => string

export interface ManagementToasts {
  success(title: string, message?: string): unknown
  error(title: string, message?: string): unknown
}

export interface FolderManagementDeps {
  mailboxId: () => string
  api: FolderServiceClient
  toasts: ManagementToasts
  confirm: (options: ConfirmationOptions) => Promise<boolean>
  t: TranslateFn
  customFolders: ShallowRef<CustomFolder[]>
  activeFolder: () => string
  /** Switches the view to another folder, as choosing it in the sidebar does. */
  selectFolder: (slug: string) => void
}

function failureText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : 'Please try again'
}

/**
 * The slug of a folder's name, made unique: a name whose slug is empty (a
 * name in another script), reserved ("Scheduled") or held by another folder
 * gets a numbered one, so that no two rows stand for the same slug.
 */
export function freeFolderSlug(name: string, taken: ReadonlySet<string>): string {
  const natural = folderSlugFromName(name)
  if (natural && !taken.has(natural) && !RESERVED_SLUGS.has(natural)) return natural
  const base = natural || 'folder'
  for (let n = natural ? 2 : 1; ; n++) {
    const candidate = `${base}-${n}`
    if (!taken.has(candidate) && !RESERVED_SLUGS.has(candidate)) return candidate
  }
}

/** A folder path with its parts trimmed, as the service stores it. */
function normalisedPath(path: string): string {
  return path
    .split('/')
    .map((part) => part.trim())
    .join('/')
}

/** The service keeps a renamed folder under its parent unless the new name is a path of its own. */
export function renamedPath(oldPath: string, newName: string): string {
  if (newName.includes('/')) return normalisedPath(newName)
  const slash = oldPath.lastIndexOf('/')
  return slash === -1 ? newName : `${oldPath.slice(0, slash)}/${newName}`
}

function createdPath(answer: unknown, fallback: string): string {
  if (typeof answer !== 'object' || answer === null) return fallback
  const record = answer as { path?: unknown; folder?: { path?: unknown } | null }
  const path = typeof record.folder?.path === 'string' ? record.folder.path : record.path
  return typeof path === 'string' && path ? path : fallback
}

export function createFolderManagement(deps: FolderManagementDeps) {
  const { toasts } = deps

  function find(slug: string): CustomFolder | undefined {
    return deps.customFolders.value.find((folder) => folder.slug === slug)
  }

  function slugsExcept(slug?: string): Set<string> {
    return new Set(deps.customFolders.value.map((folder) => folder.slug).filter((taken) => taken !== slug))
  }

  async function createFolder(rawName: string): Promise<void> {
    const mailboxId = deps.mailboxId()
    const name = rawName.trim()
    if (!mailboxId || !name) return
    try {
      const answer = await deps.api.createFolderOnServer(mailboxId, name)
      const path = createdPath(answer, name)
      // A folder-count pass that ran meanwhile may have listed it already.
      if (!deps.customFolders.value.some((folder) => folder.path === path)) {
        const slug = freeFolderSlug(name, slugsExcept())
        deps.customFolders.value = [...deps.customFolders.value, { name, slug, count: 0, path }]
      }
      toasts.success('Folder created', name)
    } catch (error) {
      toasts.error('Failed to create folder', failureText(error))
    }
  }

  async function renameFolder(slug: string, rawName: string): Promise<void> {
    const mailboxId = deps.mailboxId()
    const folder = find(slug)
    const name = rawName.trim()
    if (!mailboxId || !folder || !name) return
    try {
      await deps.api.renameFolderOnServer(mailboxId, folder.path, name)
      const renamed: CustomFolder = {
        ...folder,
        name,
        slug: freeFolderSlug(name, slugsExcept(slug)),
        path: renamedPath(folder.path, name),
      }
      deps.customFolders.value = deps.customFolders.value.map((entry) => (entry.slug === slug ? renamed : entry))
      // The open folder goes on under its new slug; the old one names nothing any more.
      if (deps.activeFolder() === slug && renamed.slug !== slug) deps.selectFolder(renamed.slug)
      toasts.success('Folder renamed', name)
    } catch (error) {
      toasts.error('Failed to rename folder', failureText(error))
    }
  }

  async function deleteFolder(slug: string): Promise<void> {
    const mailboxId = deps.mailboxId()
    const folder = find(slug)
    if (!mailboxId || !folder) return
    const confirmed = await deps.confirm({
      type: 'danger',
      title: deps.t('confirm.deleteFolderTitle'),
      message: deps.t('confirm.deleteFolderBody', { name: folder.name }),
      confirmText: deps.t('confirm.deleteFolderConfirm'),
      cancelText: deps.t('confirm.cancel'),
    })
    if (!confirmed) return
    try {
      await deps.api.deleteFolderOnServer(mailboxId, folder.path)
      deps.customFolders.value = deps.customFolders.value.filter((entry) => entry.path !== folder.path)
      if (deps.activeFolder() === slug) deps.selectFolder('inbox')
      toasts.success('Folder deleted', folder.name)
    } catch (error) {
      toasts.error('Failed to delete folder', failureText(error))
    }
  }

  return { createFolder, renameFolder, deleteFolder }
}

export type FolderManagement = ReturnType<typeof createFolderManagement>
