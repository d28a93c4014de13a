import { afterEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { i18n } from '@/shell/i18n'
import MailNavRail from './MailNavRail.vue'
import type { RailAccount } from './sidebar/railAccounts'

const ANN: RailAccount = { email: 'ann@example.test', name: 'ann', inboxUnread: 3 }
const BOB: RailAccount = { email: 'bob@example.test', name: '', inboxUnread: 120 }
const CAT: RailAccount = { email: 'cat@example.test', name: 'Cat', inboxUnread: 0 }

let wrapper: VueWrapper | null = null

function mountRail(props: Record<string, unknown> = {}) {
  wrapper = mount(MailNavRail, {
    props: { activeEmail: ANN.email, activeName: 'Ann', activeUnread: 5, accounts: [ANN, BOB, CAT], ...props },
    global: { plugins: [i18n] },
    attachTo: document.body,
  })
  return wrapper
}

function accountButton(rail: VueWrapper, email: string) {
  return rail.find(`.rail-account[data-email="${email}"]`)
}

function dataTransfer() {
  const data = new Map<string, string>()
  return {
    effectAllowed: 'none',
    dropEffect: 'none',
    setData: (type: string, value: string) => data.set(type, value),
    getData: (type: string) => data.get(type) ?? '',
    types: ['text/plain'],
  }
}

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  vi.useRealTimers()
})

describe('account rail', () => {
  it('shows each account by its letter and unread badge, and switches to the others', async () => {
    const rail = mountRail()
    const buttons = rail.findAll('.rail-account')
    expect(buttons.map((button) => button.text())).toEqual(['A5', 'B99+', 'C'])
    expect(buttons[0]!.attributes('aria-current')).toBe('true')
    expect(buttons[0]!.attributes('title')).toBe(ANN.email)
    expect(buttons[1]!.attributes('title')).toBe('Switch to bob@example.test')
    expect(buttons[2]!.attributes('title')).toBe('Switch to Cat')

    await buttons[0]!.trigger('click')
    await buttons[2]!.trigger('click')
    expect(rail.emitted('switch-account')).toEqual([[CAT.email]])
  })

  it.each([
    ['A onto C', ANN.email, CAT.email, [0, 2]],
    ['C onto A', CAT.email, ANN.email, [2, 0]],
    ['B onto the end', BOB.email, 'end', [1, 2]],
    ['A onto itself', ANN.email, ANN.email, null],
  ])('reorders by dragging %s', async (_case, dragged, target, move) => {
    const rail = mountRail()
    const transfer = dataTransfer()
    const source = accountButton(rail, dragged)
    const onto = target === 'end' ? rail.find('.rail-trailing-slot') : accountButton(rail, target)
    await source.trigger('dragstart', { dataTransfer: transfer })
    expect(transfer.getData('text/plain')).toBe(dragged)
    expect(source.classes()).toContain('opacity-40')
    await onto.trigger('dragover', { dataTransfer: transfer })
    const slots = rail.findAll('.rail-slot[data-active]')
    expect(slots).toHaveLength(move ? 1 : 0)
    await onto.trigger('drop', { dataTransfer: transfer })
    expect(rail.emitted('reorder-accounts')).toEqual(move ? [move] : undefined)
    expect(rail.findAll('.rail-slot[data-active]')).toHaveLength(0)
    expect(source.classes()).not.toContain('opacity-40')
  })

  it('ignores drags that did not start on the rail', async () => {
    const rail = mountRail()
    const transfer = dataTransfer()
    transfer.setData('text/plain', BOB.email)
    await accountButton(rail, ANN.email).trigger('drop', { dataTransfer: transfer })
    expect(rail.emitted('reorder-accounts')).toBeUndefined()
  })

  it.each([
    [19, true],
    [20, false],
  ])('with %i accounts offers adding one: %s', (count, offered) => {
    const accounts = Array.from({ length: count }, (_, n) => ({ email: `u${n}@example.test`, name: '' }))
    const rail = mountRail({ accounts, activeEmail: 'u0@example.test' })
    expect(rail.find('.rail-add-account').exists()).toBe(offered)
  })

  it('shows the account card at once and hides it a moment after the pointer leaves', async () => {
    vi.useFakeTimers()
    const rail = mountRail({ activeEmail: BOB.email, activeName: '', activeUnread: 120, storageUsed: 1024, storageTotal: 4096, storagePercent: 75 })
    const bob = accountButton(rail, BOB.email)
    await bob.trigger('mouseenter')
    const card = () => rail.find('.rail-account-card')
    expect(card().text()).toContain('bob@example.test')
    expect(card().find('.rail-card-unread').text()).toBe('99+')
    expect(card().find('.rail-card-storage').text()).toContain('1 KB / 4 KB')

    await bob.trigger('mouseleave')
    await vi.advanceTimersByTimeAsync(100)
    await card().trigger('mouseenter')
    await vi.advanceTimersByTimeAsync(200)
    expect(card().exists()).toBe(true)
    await card().trigger('mouseleave')
    await vi.advanceTimersByTimeAsync(120)
    expect(card().exists()).toBe(false)

    await accountButton(rail, ANN.email).trigger('mouseenter')
    expect(card().find('.rail-card-storage').exists()).toBe(false)
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    await rail.vm.$nextTick()
    expect(card().exists()).toBe(false)

    await accountButton(rail, CAT.email).trigger('mouseenter')
    await card().find('.rail-card-sign-out').trigger('click')
    expect(rail.emitted('sign-out')).toEqual([[CAT.email]])
    expect(card().exists()).toBe(false)
  })

  it('offers the tools, and signing out of every account only with more than one', async () => {
    const rail = mountRail({ activeTool: 'contacts' })
    expect(rail.find('[data-tool="contacts"]').attributes('aria-pressed')).toBe('true')
    await rail.find('[data-tool="calendar"]').trigger('click')
    await rail.find('.rail-toggle-sidebar').trigger('click')
    await rail.find('.rail-add-account').trigger('click')
    expect(rail.emitted('select-tool')).toEqual([['calendar']])
    expect(rail.emitted('toggle-sidebar')).toHaveLength(1)
    expect(rail.emitted('add-account')).toHaveLength(1)

    await rail.find('.rail-sign-out-all').trigger('mouseenter')
    expect(rail.find('.rail-tool-card').text()).toBe('Sign out all accountsRemoves every signed-in account from this device.')
    await rail.find('.rail-sign-out-all').trigger('click')
    expect(rail.emitted('sign-out-all')).toHaveLength(1)

    await rail.setProps({ accounts: [ANN] })
    expect(rail.find('.rail-sign-out-all').exists()).toBe(false)
  })
})
