import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { createMemoryHistory, createRouter } from 'vue-router'
import { i18n } from '@/shell/i18n'
import { useToasts } from '@/shell/useToasts'
import CommandPalette from './CommandPalette.vue'

let wrapper: VueWrapper | null = null

async function mountPalette(initialQuery = '') {
  const router = createRouter({ history: createMemoryHistory(), routes: [{ path: '/:rest(.*)*', component: { template: '<div />' } }] })
  await router.push('/webmail')
  wrapper = mount(CommandPalette, {
    props: { mailboxId: 'mbx-palette', initialQuery },
    global: { plugins: [i18n, router] },
    attachTo: document.body,
  })
  await flushPromises()
  return { wrapper, router, field: () => document.getElementById('quorvel-cmd-palette-input') as HTMLInputElement }
}

function highlighted(): string | undefined {
  return (document.querySelector('.cmd-palette-item[aria-selected="true"]') as HTMLElement | null)?.dataset.commandId
}

async function key(field: HTMLElement, name: string): Promise<void> {
  field.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true }))
  await flushPromises()
}

async function type(field: HTMLInputElement, text: string): Promise<void> {
  field.value = text
  field.dispatchEvent(new Event('input'))
  await flushPromises()
}

beforeEach(() => {
  vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new Error('The service is down'))))
  useToasts().clear()
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  vi.unstubAllGlobals()
})

describe('command palette', () => {
  it('opens focused with its text selected, and Enter on "gti" goes to the Inbox, then closes', async () => {
    const { wrapper, field } = await mountPalette('gti')
    expect(document.activeElement).toBe(field())
    expect([field().selectionStart, field().selectionEnd]).toEqual([0, 3])
    expect(highlighted()).toBe('go-inbox')
    await key(field(), 'Enter')
    expect(wrapper.emitted('go-folder')).toEqual([['inbox']])
    expect(wrapper.emitted('run')).toEqual([['go-inbox']])
    expect(wrapper.emitted('close')).toHaveLength(1)
  })

  it('wraps the highlight with the arrows, resets it on typing, and follows the pointer', async () => {
    const { field } = await mountPalette()
    const ids = () => [...document.querySelectorAll<HTMLElement>('.cmd-palette-item')].map((item) => item.dataset.commandId)
    await key(field(), 'ArrowUp')
    expect(highlighted()).toBe(ids().at(-1))
    await key(field(), 'ArrowDown')
    expect(highlighted()).toBe('compose')
    await key(field(), 'ArrowDown')
    expect(highlighted()).toBe('go-inbox')
    await type(field(), 'toggle')
    expect(highlighted()).toBe(ids()[0])
    expect(ids()[0]).not.toBe('compose')
    document.querySelector<HTMLElement>('[data-command-id="search-mail"]')?.dispatchEvent(new MouseEvent('mousemove'))
    await flushPromises()
    expect(highlighted()).toBe('search-mail')
  })

  it('closes on Escape anywhere and on the dim background', async () => {
    const { wrapper } = await mountPalette()
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', cancelable: true }))
    document.querySelector<HTMLElement>('.cmd-palette-backdrop')?.click()
    expect(wrapper.emitted('close')).toHaveLength(2)
  })

  it('a failing command closes with a toast named after it', async () => {
    const { wrapper, field } = await mountPalette('Toggle Split')
    expect(highlighted()).toBe('toggle-split')
    await key(field(), 'Enter')
    await flushPromises()
    expect(wrapper.emitted('close')).toHaveLength(1)
    expect(wrapper.emitted('toggle-split-view')).toBeUndefined()
    const toast = useToasts().toasts.value.find((entry) => entry.type === 'error')
    expect(toast?.title).toBe('Toggle Split view')
    expect(toast?.message).toMatch(/\S/)
  })

  it('searches for the text and keeps it in the address', async () => {
    const { wrapper, field, router } = await mountPalette('quarterly report')
    const items = [...document.querySelectorAll<HTMLElement>('.cmd-palette-item')]
    items[items.length - 1].click()
    await flushPromises()
    expect(wrapper.emitted('search')).toEqual([['quarterly report']])
    expect(router.currentRoute.value.query.q).toBe('quarterly report')
    expect(field()).toBeTruthy()
  })
})
