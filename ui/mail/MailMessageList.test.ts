import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import type { MessageSummary } from '@/api/types'
import { i18n } from '@/shell/i18n'
import { useDesktopLayout } from '@/shell/useDesktopLayout'
import { useMailboxSettings } from '@/shell/useMailboxSettings'
import MailMessageList from './MailMessageList.vue'
import type { ConversationRow } from './conversations'

function summary(index: number, overrides: Partial<MessageSummary> = {}): MessageSummary {
  return {
    _id: `m${index}`,
    mailboxId: 'mb-list',
    folder: 'inbox',
    messageId: '',
    fromAddress: `sender${index}@example.test`,
    fromName: `Sender ${index}`,
    toAddresses: ['me@example.test'],
    subject: `Subject ${index}`,
    preview: `Preview ${index}`,
    hasAttachments: false,
    attachmentCount: 0,
    sizeBytes: 0,
    labelSlugs: [],
    isRead: true,
    isStarred: false,
    isSpam: false,
    isDraft: false,
    inReplyTo: '',
    receivedAt: new Date(Date.UTC(2024, 0, 1) - index * 60000).toISOString(),
    createdAt: '',
    ...overrides,
  }
}

function rows(count: number, from = 0): ConversationRow[] {
  return Array.from({ length: count }, (_, offset) => {
    const latest = summary(from + offset)
    return {
      threadId: `t${from + offset}`,
      messages: [latest],
      latest,
      count: 1,
      hasUnread: false,
      hasStarred: false,
      hasAttachments: false,
      hasDraft: false,
      participants: [latest.fromName],
    }
  })
}

// Rows are full components with icons; happy-dom renders a page of them slowly
// on a busy machine.
vi.setConfig({ testTimeout: 30_000 })

type ListProps = InstanceType<typeof MailMessageList>['$props']

// The virtual list sizes itself from its scroll area; give it a window of
// ten standard rows (plus the rows it renders beyond the edges).
const clientHeight = Object.getOwnPropertyDescriptor(Element.prototype, 'clientHeight')
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, 'clientHeight', {
    configurable: true,
    get(this: HTMLElement) {
      return this.classList?.contains('list-scroller') ? 480 : 0
    },
  })
})
afterAll(() => {
  if (clientHeight) Object.defineProperty(HTMLElement.prototype, 'clientHeight', clientHeight)
  else delete (HTMLElement.prototype as { clientHeight?: number }).clientHeight
})

let wrapper: VueWrapper | null = null

async function mountList(props: Partial<ListProps> = {}) {
  wrapper = mount(MailMessageList, {
    props: {
      threads: rows(120),
      activeFolder: 'inbox',
      selectedMessages: [],
      mailboxId: 'mb-list',
      totalMessageCount: 120,
      ...props,
    } as ListProps,
    global: { plugins: [i18n] },
    attachTo: document.body,
  })
  await flushPromises()
  return wrapper
}

function shownIds(list: VueWrapper): string[] {
  return list.findAll('[role="row"][data-message-id]').map((row) => row.attributes('data-message-id') ?? '')
}

function emitted<T extends unknown[]>(list: VueWrapper, name: string): T[] {
  return (list.emitted(name) ?? []) as T[]
}

beforeEach(() => {
  localStorage.clear()
  useDesktopLayout().setLayout('standard')
  useMailboxSettings('mb-list').settings.value.pageSize = 50
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  document.body.innerHTML = ''
})

describe('paging', () => {
  it('gives three pages for 120 conversations and stops on the last', async () => {
    const list = await mountList({ serverTotalCount: 120 })
    expect(shownIds(list)[0]).toBe('m0')
    expect(list.get('.list-count').text()).toBe('1-50 of 120')
    await list.get('.page-next').trigger('click')
    await list.get('.page-next').trigger('click')
    expect(shownIds(list)[0]).toBe('m100')
    expect(list.get('.list-count').text()).toBe('101-120 of 120')
    expect(list.get('.page-next').attributes('disabled')).toBeDefined()
    expect(list.text()).toContain("You're all caught up")
    expect(emitted(list, 'load-more')).toHaveLength(0)
  })

  it('asks for more on "Next" past the held rows, and advances once they arrive', async () => {
    const list = await mountList({ threads: rows(100), hasMoreOnServer: true, serverTotalCount: 400 })
    await list.get('.page-next').trigger('click')
    expect(shownIds(list)[0]).toBe('m50')
    await list.get('.page-next').trigger('click')
    expect(emitted(list, 'load-more')).toHaveLength(1)
    expect(shownIds(list)[0]).toBe('m50')

    await list.setProps({ loadingMore: true })
    expect(list.text()).toContain('Loading more…')
    await list.setProps({ threads: rows(300), loadingMore: false })
    expect(shownIds(list)[0]).toBe('m100')
  })

  it('drops a pending advance when the load ends without new rows', async () => {
    const list = await mountList({ threads: rows(50), hasMoreOnServer: true })
    await list.get('.page-next').trigger('click')
    expect(emitted(list, 'load-more')).toHaveLength(1)
    await list.setProps({ loadingMore: true })
    await list.setProps({ loadingMore: false })
    // Rows arriving later (a refresh) do not turn the page by themselves.
    await list.setProps({ threads: rows(120) })
    expect(shownIds(list)[0]).toBe('m0')
  })

  it('grows by a page near the end in infinite mode and asks the service for more meanwhile', async () => {
    const list = await mountList({ threads: rows(120), infiniteList: true, hasMoreOnServer: true })
    expect(list.get('.list-count').text()).toBe('120 emails')
    expect(list.find('.page-next').exists()).toBe(false)
    const grid = list.get('[role="grid"]')
    // Without layout the scroll area reports no height: every scroll is "near the end".
    await grid.trigger('scroll')
    expect(grid.attributes('aria-rowcount')).toBe('100')
    expect(emitted(list, 'load-more')).toHaveLength(1)
    await list.setProps({ loadingMore: true })
    await grid.trigger('scroll')
    expect(grid.attributes('aria-rowcount')).toBe('120')
    expect(emitted(list, 'load-more')).toHaveLength(1)
    expect(list.text()).toContain('Loading more…')
  })

  it('returns to the first page when another folder arrives', async () => {
    const list = await mountList()
    await list.get('.page-next').trigger('click')
    expect(shownIds(list)[0]).toBe('m50')
    await list.setProps({ threads: rows(80, 500), activeFolder: 'archive' })
    expect(shownIds(list)[0]).toBe('m500')
  })
})

describe('selection', () => {
  async function clickCheckbox(list: VueWrapper, id: string, shiftKey = false) {
    await list.get(`[data-message-id="${id}"] .row-checkbox`).element.parentElement!.dispatchEvent(
      new MouseEvent('click', { bubbles: true, shiftKey }),
    )
  }

  it('ticks a row box the click selected, and leaves it empty when the selection did not take it', async () => {
    const list = await mountList()
    const box = () => list.get('[data-message-id="m3"] .row-checkbox').element as HTMLInputElement
    box().click()
    await list.setProps({ selectedMessages: ['m3'] })
    await flushPromises()
    expect(box().checked).toBe(true)
    box().click()
    await list.setProps({ selectedMessages: [] })
    await flushPromises()
    expect(box().checked).toBe(false)
    // A click whose toggle the parent ignores leaves the box as the selection says.
    box().click()
    await flushPromises()
    expect(box().checked).toBe(false)
  })

  it('selects a range from the anchor with a shift-click on a checkbox, but only the row on a shift-click on the row', async () => {
    const list = await mountList()
    await clickCheckbox(list, 'm3')
    expect(emitted(list, 'toggle-select')).toEqual([['m3']])
    await list.setProps({ selectedMessages: ['m3'] })

    await clickCheckbox(list, 'm7', true)
    expect(emitted(list, 'select-range')).toEqual([[['m3', 'm4', 'm5', 'm6', 'm7']]])

    await list.get('[data-message-id="m9"]').trigger('click', { shiftKey: true })
    expect(emitted(list, 'select-range')[1]).toEqual([['m9']])

    // Shift-clicking upwards from the new anchor keeps screen order.
    await clickCheckbox(list, 'm5', true)
    expect(emitted(list, 'select-range')[2]).toEqual([['m5', 'm6', 'm7']])
  })

  it('opens on a plain click, toggles once something is selected or with Ctrl', async () => {
    const list = await mountList()
    await list.get('[data-message-id="m2"]').trigger('click')
    expect(emitted(list, 'open-email')).toEqual([['m2']])
    await list.get('[data-message-id="m4"]').trigger('click', { ctrlKey: true })
    expect(emitted(list, 'toggle-select')).toEqual([['m4']])
    await list.setProps({ selectedMessages: ['m4'] })
    await list.get('[data-message-id="m5"]').trigger('click')
    expect(emitted(list, 'toggle-select')[1]).toEqual(['m5'])
    expect(emitted(list, 'open-email')).toHaveLength(1)
  })

  it('selects the page with the select-all box and offers the whole folder', async () => {
    const list = await mountList({ serverTotalCount: 3000, totalMessageCount: 120 })
    await list.get('input.select-all').setValue(true)
    const page = rows(50).map((row) => row.latest._id)
    expect(emitted(list, 'select-all')).toEqual([[page]])

    await list.setProps({ selectedMessages: page })
    expect(list.get('.selection-banner').text()).toContain('All 50 on this page selected.')
    await list.get('.selection-banner button').trigger('click')
    expect(emitted(list, 'select-all-folder')).toHaveLength(1)

    await list.setProps({ selectedMessages: rows(120).map((row) => row.latest._id) })
    expect(list.get('.selection-banner').text()).toContain('All 120 messages in this folder selected.')
    await list.get('.selection-banner button').trigger('click')
    expect(emitted(list, 'select-all')[1]).toEqual([[]])

    await list.setProps({ selectedMessages: [] })
    expect((list.get('input.select-all').element as HTMLInputElement).checked).toBe(false)
  })

  it('selects on a long press and ignores the click that follows it', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
    try {
      const list = await mountList({ threads: rows(5) })
      const row = list.get('[data-message-id="m2"] .standard-row').element
      row.dispatchEvent(new TouchEvent('touchstart', { bubbles: true, touches: [{ identifier: 1, target: row } as unknown as Touch] }))
      vi.advanceTimersByTime(460)
      expect(emitted(list, 'toggle-select')).toEqual([['m2']])
      await list.get('[data-message-id="m2"]').trigger('click')
      expect(emitted(list, 'open-email')).toHaveLength(0)
      expect(emitted(list, 'toggle-select')).toHaveLength(1)

      row.dispatchEvent(new TouchEvent('touchstart', { bubbles: true, touches: [{ identifier: 1, target: row } as unknown as Touch] }))
      vi.advanceTimersByTime(200)
      row.dispatchEvent(new TouchEvent('touchmove', { bubbles: true, touches: [{ identifier: 1, target: row } as unknown as Touch] }))
      vi.advanceTimersByTime(800)
      expect(emitted(list, 'toggle-select')).toHaveLength(1)
    } finally {
      vi.useRealTimers()
    }
  })

  it('moves with the arrow keys, extends with Shift, selects with Space and opens with Enter', async () => {
    const list = await mountList()
    const grid = list.get('[role="grid"]')
    await grid.trigger('focus')
    await grid.trigger('keydown', { key: 'ArrowDown' })
    expect(grid.attributes('aria-activedescendant')).toBe(list.get('[data-message-id="m1"]').attributes('id'))
    await grid.trigger('keydown', { key: ' ' })
    expect(emitted(list, 'toggle-select')).toEqual([['m1']])
    await grid.trigger('keydown', { key: 'ArrowDown', shiftKey: true })
    expect(emitted(list, 'select-range')).toEqual([[['m1', 'm2']]])
    await grid.trigger('keydown', { key: 'Enter' })
    expect(emitted(list, 'open-email')).toEqual([['m2']])
  })
})

describe('bulk actions', () => {
  it('offers the folder\'s actions for the selection and shows their progress', async () => {
    const list = await mountList({ selectedMessages: ['m1', 'm2'] })
    const actions = () => list.findAll('[data-bulk]').map((button) => button.attributes('data-bulk'))
    expect(actions()).toEqual(['read', 'unread', 'archive', 'spam', 'delete'])
    await list.get('[data-bulk="archive"]').trigger('click')
    expect(emitted(list, 'bulk-action')).toEqual([['archive']])

    await list.setProps({ activeFolder: 'trash' })
    expect(actions()).toEqual(['read', 'unread', 'restore', 'delete'])

    await list.setProps({ selectedMessages: [], bulkProgress: { action: 'archive', current: 2, total: 5 } })
    const progress = list.get('.bulk-progress')
    expect(progress.text()).toContain('Archive 2 / 5…')
    expect(progress.text()).toContain('40%')
  })
})

describe('table', () => {
  beforeEach(() => useDesktopLayout().setLayout('classic'))

  it('sorts by a header, flips on a second click and keeps the sort per mailbox', async () => {
    const threads = rows(3)
    threads[0].latest.subject = 'Re: apples'
    threads[1].latest.subject = 'Cherries'
    threads[2].latest.subject = 'apples'
    const list = await mountList({ threads })
    const subjectHeader = () => list.get('[data-column="subject"] button')

    await subjectHeader().trigger('click')
    expect(shownIds(list)).toEqual(['m0', 'm2', 'm1'])
    expect(JSON.parse(localStorage.getItem('quorvel.classicSort.mb-list') ?? 'null')).toEqual({ col: 'subject', dir: 'asc' })
    expect(list.get('[data-column="subject"]').attributes('aria-sort')).toBe('ascending')

    await subjectHeader().trigger('click')
    expect(shownIds(list)).toEqual(['m1', 'm0', 'm2'])

    await list.setProps({ mailboxId: 'other-mailbox' })
    expect(shownIds(list)).toEqual(['m0', 'm1', 'm2'])
  })

  it('reorders columns by dropping one header on another', async () => {
    const list = await mountList({ threads: rows(2) })
    const transfer = new Map<string, string>()
    const dataTransfer = {
      setData: (type: string, value: string) => transfer.set(type, value),
      getData: (type: string) => transfer.get(type) ?? '',
      get types() {
        return [...transfer.keys()]
      },
      effectAllowed: '',
      dropEffect: '',
    }
    await list.get('[data-column="date"]').trigger('dragstart', { dataTransfer })
    await list.get('[data-column="subject"]').trigger('dragover', { dataTransfer })
    await list.get('[data-column="subject"]').trigger('drop', { dataTransfer })
    expect(list.findAll('.header-cell').map((cell) => cell.attributes('data-column'))).toEqual(['date', 'subject', 'correspondents'])
    expect(JSON.parse(localStorage.getItem('quorvel.classicColumns.order') ?? 'null')).toEqual(['date', 'subject', 'correspondents'])
  })

  it('drags the selection when the dragged row is selected, else that row alone', async () => {
    const list = await mountList({ threads: rows(5), selectedMessages: ['m1', 'm3'] })
    const drag = async (id: string) => {
      const data = new Map<string, string>()
      const dataTransfer = { setData: (type: string, value: string) => data.set(type, value), setDragImage: () => undefined, effectAllowed: '' }
      await list.get(`[data-message-id="${id}"] .drag-handle`).trigger('dragstart', { dataTransfer })
      return data
    }
    const selected = await drag('m3')
    expect(JSON.parse(selected.get('application/x-quorvel-threads') ?? '')).toEqual(['m1', 'm3'])
    expect(selected.get('text/plain')).toBe('m1,m3')
    expect(document.querySelector('.quorvel-drag-pill')?.textContent).toBe('Move 2 conversations')
    window.dispatchEvent(new Event('dragend'))
    expect(document.querySelector('.quorvel-drag-pill')).toBeNull()

    const single = await drag('m4')
    expect(JSON.parse(single.get('application/x-quorvel-threads') ?? '')).toEqual(['m4'])
  })
})

describe('rows and states', () => {
  it.each([
    ['inbox', ['archive', 'read', 'snooze', 'label', 'delete']],
    ['spam', ['not-spam', 'read', 'snooze', 'label', 'delete']],
    ['trash', ['restore', 'read', 'snooze', 'label', 'delete']],
    ['archive', ['unarchive', 'read', 'snooze', 'label', 'delete']],
  ])('hover actions in %s', async (folder, expected) => {
    const threads = rows(1)
    threads[0].latest.isRead = false
    const list = await mountList({ threads, activeFolder: folder })
    await list.get('.standard-row').trigger('mouseenter')
    const buttons = list.findAll('.hover-actions [data-action]')
    expect(buttons.map((button) => button.attributes('data-action'))).toEqual(expected)
    await buttons[0].trigger('click')
    expect(emitted(list, 'quick-action')).toEqual([[expected[0], 'm0']])
    expect(emitted(list, 'open-email')).toHaveLength(0)
  })

  it('shows the empty state for a label filter with a way back', async () => {
    const list = await mountList({ threads: [], searchQuery: 'label:work' })
    expect(list.text()).toContain('No messages with this label')
    await list.get('.empty-state button').trigger('click')
    expect(emitted(list, 'search')).toEqual([['']])
  })

  it.each([
    ['capped', 'Showing the newest 100 matches'],
    ['offline', 'Offline: showing mail saved on this device'],
  ] as const)('says above search results when they are %s', async (notice, text) => {
    const list = await mountList({ threads: rows(3), searchQuery: 'report', searchNotice: notice })
    expect(list.get('.search-notice').text()).toBe(text)
    await list.setProps({ searchQuery: '' })
    expect(list.find('.search-notice').exists()).toBe(false)
  })

  it('opens the search options from the toolbar and from a chip, and passes their text on', async () => {
    const list = await mountList({ searchQuery: 'from:ann' })
    await list.get('.search-chip button').trigger('click')
    const field = document.querySelector<HTMLInputElement>('[data-field="hasTheWords"]')
    expect(field?.value).toBe('from:ann')
    document.querySelector<HTMLButtonElement>('.search-submit')!.click()
    await nextTick()
    expect(emitted(list, 'search')).toEqual([['from:ann in:anywhere']])
    expect(document.querySelector('[data-field="hasTheWords"]')).toBeNull()
    await list.get('.search-options').trigger('click')
    expect(document.querySelector('[data-field="hasTheWords"]')).not.toBeNull()
  })

  it('says a folder that could not be loaded failed, with a retry, instead of calling it empty', async () => {
    const list = await mountList({ threads: [], activeFolder: 'projects', loadFailed: true })
    expect(list.text()).not.toContain('This folder is empty')
    expect(list.get('.empty-state').classes()).toContain('load-failed')
    expect(list.text()).toContain('Something went wrong')
    await list.get('.empty-state button').trigger('click')
    expect(emitted(list, 'retry')).toHaveLength(1)
  })

  it('shows placeholders while the first load runs', async () => {
    const list = await mountList({ threads: [], isLoading: true })
    expect(list.findAll('.placeholder-rows > div')).toHaveLength(10)
    expect(list.find('.empty-state').exists()).toBe(false)
  })

  it('reports the snooze chosen for a row', async () => {
    const list = await mountList({ threads: rows(2) })
    await list.get('[data-message-id="m1"] .standard-row').trigger('mouseenter')
    await list.get('[data-message-id="m1"] [data-action="snooze"]').trigger('click')
    const preset = document.querySelector<HTMLButtonElement>('[data-preset="tomorrow"]')
    preset?.click()
    await flushPromises()
    const [[id, at]] = emitted<[string, string]>(list, 'snooze')
    expect(id).toBe('m1')
    expect(new Date(at).getHours()).toBe(8)
    expect(document.querySelector('.snooze-picker')).toBeNull()
  })
})
