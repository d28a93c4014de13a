import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { i18n } from '@/shell/i18n'
import { initialSystemFolders } from './folderUnread'
import type { CustomFolder } from './folderNames'
import MailFolderSidebar from './MailFolderSidebar.vue'
import { FOLDERS_COLLAPSED_KEY, LABELS_COLLAPSED_KEY } from './sidebar/sidebarPreferences'
import { THREAD_DRAG_TYPE } from './threadDrag'

const MIB = 1024 * 1024

function customFolders(...names: string[]): CustomFolder[] {
  return names.map((name) => ({ name, slug: name.toLowerCase(), count: name.length, path: name }))
}

function mountSidebar(props: Record<string, unknown> = {}) {
  const folders = initialSystemFolders().map((folder) =>
    folder.slug === 'inbox' ? { ...folder, unread: 4 } : folder.slug === 'spam' ? { ...folder, unread: 9 } : folder,
  )
  return mount(MailFolderSidebar, {
    props: { folders, activeFolder: 'inbox', ...props },
    global: { plugins: [i18n] },
    attachTo: document.body,
  })
}

function transfer(data: string | null) {
  return {
    types: data === null ? ['text/plain'] : [THREAD_DRAG_TYPE],
    getData: (type: string) => (type === THREAD_DRAG_TYPE && data !== null ? data : ''),
    dropEffect: 'none',
  }
}

let wrapper: VueWrapper | null = null

beforeEach(() => {
  localStorage.clear()
  i18n.global.locale.value = 'en'
})
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
})

describe('folder sidebar', () => {
  it('lists the system folders in order with the unread badge on the Inbox only', async () => {
    wrapper = mountSidebar({ activeFolder: 'sent' })
    const rows = wrapper.findAll('.sidebar-system-folders .sidebar-folder')
    expect(rows.map((row) => row.attributes('data-slug'))).toEqual([
      'inbox', 'sent', 'drafts', 'scheduled', 'spam', 'trash', 'archive',
    ])
    expect(rows.map((row) => row.find('.sidebar-folder-button span.truncate').text())).toEqual([
      'Inbox', 'Sent', 'Drafts', 'Scheduled', 'Spam', 'Trash', 'Archive',
    ])
    expect(wrapper.findAll('.sidebar-unread').map((badge) => badge.text())).toEqual(['4'])
    expect(wrapper.find('[data-slug="sent"] .sidebar-folder-button').attributes('aria-current')).toBe('page')

    await wrapper.setProps({ settingsActive: true })
    expect(wrapper.find('[aria-current="page"]').exists()).toBe(false)

    await wrapper.find('[data-slug="archive"] .sidebar-folder-button').trigger('click')
    expect(wrapper.emitted('select-folder')).toEqual([['archive']])
  })

  it.each([
    [7, 7, false],
    [8, 7, true],
  ])('with %i folders shows %i and a "More" toggle: %s', async (count, shown, toggle) => {
    const names = ['Hotel', 'alpha', 'Golf', 'Bravo', 'echo', 'Delta', 'Charlie', 'India'].slice(0, count)
    wrapper = mountSidebar({ customFolders: customFolders(...names) })
    const section = wrapper.find('[data-section="folders"]')
    const listed = () => section.findAll('.sidebar-folder span.truncate').map((name) => name.text())
    expect(listed()).toHaveLength(shown)
    expect(listed()[0]).toBe('alpha')
    expect(listed()[1]).toBe('Bravo')
    expect(section.find('.sidebar-more').exists()).toBe(toggle)
    if (toggle) {
      await section.find('.sidebar-more').trigger('click')
      expect(listed()).toHaveLength(count)
      expect(section.find('.sidebar-more').text()).toBe('Less')
    }
  })

  it('folds its sections and keeps the folded state on this device', async () => {
    localStorage.setItem(LABELS_COLLAPSED_KEY, '1')
    wrapper = mountSidebar({
      customFolders: customFolders('Work'),
      labels: [{ name: 'Travel', slug: 'travel', color: '#34a853' }],
    })
    expect(wrapper.find('[data-section="labels"] .sidebar-label').exists()).toBe(false)
    await wrapper.find('[data-section="folders"] .sidebar-section-heading').trigger('click')
    expect(wrapper.find('[data-section="folders"] .sidebar-folder').exists()).toBe(false)
    expect(localStorage.getItem(FOLDERS_COLLAPSED_KEY)).toBe('1')

    // Creating a label unfolds its section.
    await wrapper.find('[data-section="labels"] .sidebar-section-create').trigger('click')
    expect(localStorage.getItem(LABELS_COLLAPSED_KEY)).toBe('0')
    expect(wrapper.find('[data-section="labels"] .sidebar-label').exists()).toBe(true)
  })

  it('creates a folder from the inline field: Enter commits, Escape and an empty blur cancel', async () => {
    wrapper = mountSidebar()
    const create = () => wrapper!.find('[data-section="folders"] .sidebar-section-create').trigger('click')
    const field = () => wrapper!.find('[data-section="folders"] .sidebar-name-field')

    await create()
    await flushPromises()
    expect(field().attributes('placeholder')).toBe('New folder name')
    expect(document.activeElement).toBe(field().element)
    await field().setValue('   ')
    await field().trigger('keydown', { key: 'Enter' })
    expect(field().exists()).toBe(true)
    await field().setValue('  My Stuff! ')
    await field().trigger('keydown', { key: 'Enter' })
    expect(wrapper.emitted('create-folder')).toEqual([['My Stuff!']])
    expect(field().exists()).toBe(false)

    await create()
    await field().setValue('Drafted')
    await field().trigger('keydown', { key: 'Escape' })
    expect(field().exists()).toBe(false)

    await create()
    await field().setValue('  ')
    await field().trigger('blur')
    expect(field().exists()).toBe(false)

    await create()
    await field().setValue('Receipts')
    await field().trigger('blur')
    expect(wrapper.emitted('create-folder')).toEqual([['My Stuff!'], ['Receipts']])
  })

  it('renames a folder in place of its row', async () => {
    wrapper = mountSidebar({ customFolders: customFolders('Work', 'Home') })
    await wrapper.find('[data-slug="work"] .folder-rename').trigger('click')
    const field = wrapper.find('[data-section="folders"] .sidebar-name-field')
    expect((field.element as HTMLInputElement).value).toBe('Work')
    await field.setValue('Old  Mail')
    await field.trigger('keydown', { key: 'Enter' })
    expect(wrapper.emitted('rename-folder')).toEqual([['work', 'Old  Mail']])

    await wrapper.find('[data-slug="home"] .folder-delete').trigger('click')
    expect(wrapper.emitted('delete-folder')).toEqual([['home']])
  })

  it('recolours a label from its palette, and renaming closes the palette', async () => {
    wrapper = mountSidebar({
      labels: [
        { name: 'Work', slug: 'work', color: '#1a73e8' },
        { name: 'Travel', slug: 'travel', color: '#34a853' },
      ],
      activeLabel: 'work',
    })
    expect(wrapper.findAll('.sidebar-label').map((row) => row.attributes('data-slug'))).toEqual(['travel', 'work'])
    expect(wrapper.find('[data-slug="work"] .sidebar-label-button').attributes('aria-current')).toBe('page')

    await wrapper.find('[data-slug="travel"] .label-color').trigger('click')
    const swatches = wrapper.findAll('.label-swatch')
    expect(swatches).toHaveLength(18)
    expect(swatches[0]!.attributes('title')).toBe('#d93025')
    expect(swatches[17]!.attributes('title')).toBe('#0097a7')
    await wrapper.find('[data-color="#8e24aa"]').trigger('click')
    expect(wrapper.emitted('recolor-label')).toEqual([['travel', '#8e24aa']])
    expect(wrapper.find('.label-palette').exists()).toBe(false)

    await wrapper.find('[data-slug="travel"] .label-color').trigger('click')
    await wrapper.find('[data-slug="travel"] .label-rename').trigger('click')
    expect(wrapper.find('.label-palette').exists()).toBe(false)
    const field = wrapper.find('[data-section="labels"] .sidebar-name-field')
    await field.setValue('Trips')
    await field.trigger('blur')
    expect(wrapper.emitted('rename-label')).toEqual([['travel', 'Trips']])

    await wrapper.find('[data-slug="work"] .sidebar-label-button').trigger('click')
    expect(wrapper.emitted('select-label')).toEqual([['work']])
  })

  const drops: Array<[string, string, string | null, boolean, string[] | null]> = [
    ['a custom folder', 'work', '["m1","m2"]', true, ['m1', 'm2']],
    ['the Archive', 'archive', '["m1", 7, null, "m3"]', true, ['m1', 'm3']],
    ['Drafts', 'drafts', '["m1"]', false, null],
    ['Scheduled', 'scheduled', '["m1"]', false, null],
    ['the open folder', 'inbox', '["m1"]', false, null],
    ['a folder, with damaged data', 'work', 'm1,m2', true, null],
    ['a folder, with a list that is no list', 'work', '{"ids":["m1"]}', true, null],
    ['a folder, with something not a conversation', 'work', null, false, null],
  ]
  it.each(drops)('dragging onto %s (%s, data %j): highlighted %s, dropped %j', async (_case, slug, data, highlight, emitted) => {
    wrapper = mountSidebar({ customFolders: customFolders('Work') })
    const row = wrapper.find(`.sidebar-folder[data-slug="${slug}"]`)
    const dataTransfer = transfer(data)
    await row.trigger('dragover', { dataTransfer })
    expect(row.attributes('data-drop-target') !== undefined).toBe(highlight)
    if (highlight) expect(dataTransfer.dropEffect).toBe('move')
    await row.trigger('drop', { dataTransfer })
    expect(row.attributes('data-drop-target')).toBeUndefined()
    expect(wrapper.emitted('drop-move')).toEqual(emitted ? [[slug, emitted]] : undefined)
  })

  it('keeps the drop highlight while the pointer moves within the row', async () => {
    wrapper = mountSidebar({ customFolders: customFolders('Work') })
    const row = wrapper.find('.sidebar-folder[data-slug="work"]')
    await row.trigger('dragenter', { dataTransfer: transfer('["m1"]') })
    await row.trigger('dragleave', { relatedTarget: row.find('span').element })
    expect(row.attributes('data-drop-target')).toBeDefined()
    await row.trigger('dragleave', { relatedTarget: document.body })
    expect(row.attributes('data-drop-target')).toBeUndefined()
  })

  it('shows the storage meter only with a known total', async () => {
    wrapper = mountSidebar()
    expect(wrapper.find('.storage-meter').exists()).toBe(false)
    await wrapper.setProps({ storageUsed: 950 * MIB, storageTotal: 1024 * MIB, storagePercent: 92.8 })
    expect(wrapper.find('.storage-line').text()).toBe('950 MB of 1.0 GB')
    expect(wrapper.find('.storage-meter').attributes('data-level')).toBe('critical')
    expect(wrapper.find('.storage-bar').attributes('style')).toContain('width: 92.8%')
    expect(wrapper.find('.backfill-status').exists()).toBe(false)
  })

  it('is a drawer with the tools on narrow screens, closed by its backdrop or Escape', async () => {
    wrapper = mountSidebar({ narrow: true, open: false, activeTool: 'contacts' })
    expect(wrapper.find('.mail-folder-sidebar').exists()).toBe(false)
    await wrapper.setProps({ open: true })
    await flushPromises()
    expect(wrapper.find('.mail-folder-sidebar').attributes('role')).toBe('dialog')
    expect(wrapper.findAll('.sidebar-tool').map((tool) => tool.text())).toEqual(['Calendar', 'Contacts', 'Settings'])
    expect(wrapper.find('[data-tool="contacts"]').attributes('aria-current')).toBe('page')
    await wrapper.find('[data-tool="calendar"]').trigger('click')
    expect(wrapper.emitted('select-tool')).toEqual([['calendar']])
    await wrapper.find('.sidebar-backdrop').trigger('click')
    await wrapper.find('.mail-folder-sidebar').trigger('keydown', { key: 'Escape' })
    expect(wrapper.emitted('close')).toHaveLength(2)
  })

  it('leaves the tools to the rail on wide screens and hides itself when collapsed', async () => {
    wrapper = mountSidebar()
    expect(wrapper.find('.sidebar-tools').exists()).toBe(false)
    await wrapper.setProps({ desktopCollapsed: true })
    expect(wrapper.find('.mail-folder-sidebar').exists()).toBe(false)
  })

  it('speaks German where the catalogue has no text', async () => {
    i18n.global.locale.value = 'de'
    wrapper = mountSidebar({ customFolders: customFolders('Work') })
    expect(wrapper.find('[data-section="folders"] .sidebar-section-heading').text()).toBe('Ordner')
    expect(wrapper.find('.sidebar-compose').text()).toBe('Schreiben')
    expect(wrapper.find('[data-slug="inbox"] span.truncate').text()).toBe('Posteingang')
  })
})
