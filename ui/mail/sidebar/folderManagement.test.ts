import { describe, expect, it, vi } from 'vitest'
import { shallowRef } from 'vue'
import { ApiError } from '@/api/errors'
import type { CustomFolder } from '../folderNames'
import { createFolderManagement, freeFolderSlug, renamedPath } from './folderManagement'

function folder(name: string, slug = name.toLowerCase(), count = 0, path = name): CustomFolder {
  return { name, slug, count, path }
}

function setup(options: { folders?: CustomFolder[]; active?: string; confirm?: boolean; mailboxId?: string } = {}) {
  const customFolders = shallowRef<CustomFolder[]>(options.folders ?? [])
  let active = options.active ?? 'inbox'
  const api = {
    createFolderOnServer: vi.fn(async (_mailbox: string, name: string): Promise<Record<string, unknown>> => ({
      folder: { name, path: name },
    })),
    renameFolderOnServer: vi.fn(async () => ({ message: 'Folder renamed' })),
    deleteFolderOnServer: vi.fn(async () => ({ message: 'Folder deleted' })),
  }
  const toasts = { success: vi.fn(), error: vi.fn() }
  const confirm = vi.fn(async () => options.confirm ?? true)
  const selectFolder = vi.fn((slug: string) => {
    active = slug
  })
  const management = createFolderManagement({
    mailboxId: () => options.mailboxId ?? 'mbx-1',
    api,
    toasts,
    confirm,
    t: (key, values) => (values ? `${key} ${JSON.stringify(values)}` : key),
    customFolders,
    activeFolder: () => active,
    selectFolder,
  })
  return { management, customFolders, api, toasts, confirm, selectFolder }
}

describe('folder slugs', () => {
  it.each([
    ['My Stuff!', [], 'my-stuff'],
    ['Old  Mail', [], 'old-mail'],
    ['Scheduled', [], 'scheduled-2'],
    ['Work', ['work'], 'work-2'],
    ['Work', ['work', 'work-2'], 'work-3'],
    ['日本', [], 'folder-1'],
  ])('%j with %j taken gets %j', (name, taken, slug) => {
    expect(freeFolderSlug(name, new Set(taken))).toBe(slug)
  })

  it.each([
    ['Work', 'Jobs', 'Jobs'],
    ['Projects/2023', 'Done', 'Projects/Done'],
    ['Projects/2023', 'Archive / 2023 ', 'Archive/2023'],
  ])('renaming %j to %j gives the path %j', (oldPath, name, path) => {
    expect(renamedPath(oldPath, name)).toBe(path)
  })
})

describe('folder management', () => {
  it('creates a folder once the service agrees, with the slug of its name', async () => {
    const subject = setup({ folders: [folder('Receipts')] })
    await subject.management.createFolder('  My Stuff! ')
    expect(subject.api.createFolderOnServer).toHaveBeenCalledWith('mbx-1', 'My Stuff!')
    expect(subject.customFolders.value).toEqual([
      folder('Receipts'),
      { name: 'My Stuff!', slug: 'my-stuff', count: 0, path: 'My Stuff!' },
    ])
    expect(subject.toasts.success).toHaveBeenCalledWith('Folder created', 'My Stuff!')
  })

  it('renames a folder by its path and gives it the slug of the new name', async () => {
    const subject = setup({ folders: [folder('My Stuff!', 'my-stuff', 4)] })
    await subject.management.renameFolder('my-stuff', 'Old  Mail')
    expect(subject.api.renameFolderOnServer).toHaveBeenCalledWith('mbx-1', 'My Stuff!', 'Old  Mail')
    expect(subject.customFolders.value).toEqual([{ name: 'Old  Mail', slug: 'old-mail', count: 4, path: 'Old  Mail' }])
    expect(subject.toasts.success).toHaveBeenCalledWith('Folder renamed', 'Old  Mail')
    expect(subject.selectFolder).not.toHaveBeenCalled()
  })

  it('follows the open folder to its new slug when it is renamed', async () => {
    const subject = setup({ folders: [folder('Work')], active: 'work' })
    await subject.management.renameFolder('work', 'Jobs')
    expect(subject.selectFolder).toHaveBeenCalledWith('jobs')
  })

  it('deletes a folder after the confirmation, and leaves it for the Inbox when it was open', async () => {
    const subject = setup({ folders: [folder('Work'), folder('Home')], active: 'work' })
    await subject.management.deleteFolder('work')
    expect(subject.confirm).toHaveBeenCalledWith({
      type: 'danger',
      title: 'confirm.deleteFolderTitle',
      message: 'confirm.deleteFolderBody {"name":"Work"}',
      confirmText: 'confirm.deleteFolderConfirm',
      cancelText: 'confirm.cancel',
    })
    expect(subject.api.deleteFolderOnServer).toHaveBeenCalledWith('mbx-1', 'Work')
    expect(subject.customFolders.value).toEqual([folder('Home')])
    expect(subject.selectFolder).toHaveBeenCalledWith('inbox')
    expect(subject.toasts.success).toHaveBeenCalledWith('Folder deleted', 'Work')
  })

  it('does nothing when the deletion is declined', async () => {
    const subject = setup({ folders: [folder('Work')], confirm: false })
    await subject.management.deleteFolder('work')
    expect(subject.api.deleteFolderOnServer).not.toHaveBeenCalled()
    expect(subject.customFolders.value).toEqual([folder('Work')])
    expect(subject.toasts.success).not.toHaveBeenCalled()
    expect(subject.toasts.error).not.toHaveBeenCalled()
  })

  const failures: Array<[string, unknown, string]> = [
    ['create', new ApiError('A folder with this name already exists', 409), 'A folder with this name already exists'],
    ['rename', new Error(''), 'Please try again'],
    ['delete', 'network down', 'Please try again'],
  ]
  it.each(failures)('a refused %s keeps the list and says why', async (action, failure, text) => {
    const subject = setup({ folders: [folder('Work')], active: 'work' })
    subject.api.createFolderOnServer.mockRejectedValueOnce(failure)
    subject.api.renameFolderOnServer.mockRejectedValueOnce(failure)
    subject.api.deleteFolderOnServer.mockRejectedValueOnce(failure)
    if (action === 'create') await subject.management.createFolder('Work')
    if (action === 'rename') await subject.management.renameFolder('work', 'Jobs')
    if (action === 'delete') await subject.management.deleteFolder('work')
    expect(subject.customFolders.value).toEqual([folder('Work')])
    expect(subject.toasts.error).toHaveBeenCalledWith(`Failed to ${action} folder`, text)
    expect(subject.toasts.success).not.toHaveBeenCalled()
    expect(subject.selectFolder).not.toHaveBeenCalled()
  })

  it('does nothing without a mailbox, for an unknown folder or for a blank name', async () => {
    const withoutMailbox = setup({ folders: [folder('Work')], mailboxId: '' })
    await withoutMailbox.management.createFolder('New')
    await withoutMailbox.management.renameFolder('work', 'Jobs')
    await withoutMailbox.management.deleteFolder('work')
    const subject = setup({ folders: [folder('Work')] })
    await subject.management.createFolder('   ')
    await subject.management.renameFolder('nowhere', 'Jobs')
    await subject.management.renameFolder('work', '  ')
    await subject.management.deleteFolder('nowhere')
    for (const { api, confirm } of [withoutMailbox, subject]) {
      expect(api.createFolderOnServer).not.toHaveBeenCalled()
      expect(api.renameFolderOnServer).not.toHaveBeenCalled()
      expect(confirm).not.toHaveBeenCalled()
    }
  })

  it('never lists two rows for one slug or one folder', async () => {
    const subject = setup({ folders: [folder('Work')] })
    subject.api.createFolderOnServer.mockImplementationOnce(async (_mailbox: string, name: string) => {
      // A folder-count pass listed the new folder while the request was on its way.
      subject.customFolders.value = [...subject.customFolders.value, folder(name, 'later')]
      return { folder: { name, path: name } }
    })
    await subject.management.createFolder('Later')
    await subject.management.createFolder('WORK')
    expect(subject.customFolders.value.map((entry) => entry.slug)).toEqual(['work', 'later', 'work-2'])
  })
})
