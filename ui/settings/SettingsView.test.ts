import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, ref } from 'vue'
import { createMemoryHistory, createRouter, type Router } from 'vue-router'
import { i18n } from '@/shell/i18n'
import { useMailboxSettings } from '@/shell/useMailboxSettings'
import { useToasts } from '@/shell/useToasts'
import type { SaveReply } from './settingsPage'
import SettingsView from './SettingsView.vue'

/** A page with one field that stays marked unsaved until the frame reports the save stored. */
const EditablePage = defineComponent({
  props: { settings: { type: Object, required: true } },
  emits: ['save'],
  setup(props, { emit }) {
    const name = ref(String((props.settings as { displayName?: string }).displayName ?? ''))
    const unsaved = ref(false)
    return () =>
      h('div', { class: 'editable-page' }, [
        h('input', {
          class: 'name',
          value: name.value,
          onInput: (event: Event) => {
            name.value = (event.target as HTMLInputElement).value
            unsaved.value = true
          },
        }),
        h('button', {
          class: 'save',
          onClick: () =>
            emit('save', { displayName: name.value }, ((failure) => {
              unsaved.value = failure !== null
            }) as SaveReply),
        }),
        unsaved.value ? h('span', { class: 'unsaved' }, 'Unsaved changes') : null,
      ])
  },
})

vi.mock('./settingsPages', async (original) => {
  const actual = await original<typeof import('./settingsPages')>()
  const page = (name: string) => defineComponent({ render: () => h('p', { class: 'test-page' }, name) })
  return {
    ...actual,
    SETTINGS_PAGES: actual.SETTINGS_PAGES.map((entry) =>
      entry.key === 'profile'
        ? { ...entry, load: async () => ({ default: EditablePage }) }
        : entry.key === 'rules' || entry.key === 'data'
          ? { ...entry, load: async () => ({ default: page(`${entry.key} page`) }) }
          : { ...entry, load: null },
    ),
  }
})

const MAILBOX = 'mb-settings'
let mounted: VueWrapper | null = null

function narrowScreen(narrow: boolean): void {
  vi.stubGlobal('matchMedia', () => ({ matches: narrow, addEventListener: () => {}, removeEventListener: () => {} }))
}

async function open(query: Record<string, string>): Promise<{ wrapper: VueWrapper; router: Router }> {
  const router = createRouter({ history: createMemoryHistory(), routes: [{ path: '/webmail', component: { render: () => null } }] })
  await router.push({ path: '/webmail', query })
  const wrapper = mount(SettingsView, { props: { mailboxId: MAILBOX }, global: { plugins: [i18n, router] } })
  mounted = wrapper
  await flushPromises()
  await flushPromises()
  return { wrapper, router }
}

/** Waits for an element of the page, whose code arrives asynchronously. */
async function pageElement(wrapper: VueWrapper, selector: string) {
  await vi.waitFor(() => expect(wrapper.find(selector).exists(), wrapper.html()).toBe(true))
  return wrapper.find(selector)
}

function highlighted(wrapper: VueWrapper): string[] {
  return wrapper.findAll('[aria-current="page"]').map((entry) => entry.attributes('data-key') ?? '')
}

beforeEach(() => {
  const store = useMailboxSettings(MAILBOX)
  vi.spyOn(store, 'ensureLoaded').mockResolvedValue()
  narrowScreen(false)
})

afterEach(() => {
  mounted?.unmount()
  mounted = null
  useToasts().clear()
  vi.unstubAllGlobals()
})

describe('the settings frame', () => {
  it.each<[string, Record<string, string>, string, string[]]>([
    ['no section opens Profile', { tool: 'settings' }, 'profile', ['profile']],
    ['a known section opens that page', { tool: 'settings', settingsSection: 'rules' }, 'rules', ['rules']],
    ['an unknown section opens Profile with nothing highlighted', { tool: 'settings', settingsSection: 'nope' }, 'profile', []],
  ])('%s', async (_name, query, page, marked) => {
    const { wrapper } = await open(query)
    expect(wrapper.find('.settings-page').attributes('data-page')).toBe(page)
    expect(highlighted(wrapper)).toEqual(marked)
    expect(wrapper.findAll('.settings-nav-item')).toHaveLength(15)
  })

  it('replaces the query on a choice, keeping the other parameters and adding no history entry', async () => {
    const { wrapper, router } = await open({ tool: 'settings', folder: 'sent' })
    const before = window.history.length
    const replace = vi.spyOn(router, 'replace')
    await wrapper.find('[data-key="data"]').trigger('click')
    await flushPromises()
    expect(replace).toHaveBeenCalledTimes(1)
    expect(router.currentRoute.value.query).toEqual({ tool: 'settings', folder: 'sent', settingsSection: 'data' })
    expect(window.history.length).toBe(before)
    expect((await pageElement(wrapper, '.test-page')).text()).toBe('data page')
  })

  it('shows the "not available yet" panel for a page not built, never an empty page', async () => {
    const { wrapper } = await open({ tool: 'settings', settingsSection: 'keyboard' })
    expect(wrapper.find('.side-tool-panel').text()).toContain('Keyboard is not available in this version of Quorvel Mail yet.')
  })

  it('on a narrow screen shows the named page with a Back header, and Back shows the list without touching the query', async () => {
    narrowScreen(true)
    const { wrapper, router } = await open({ tool: 'settings', settingsSection: 'rules' })
    expect(wrapper.find('.settings-nav').exists()).toBe(false)
    expect(wrapper.find('header h2').text()).toBe('Rules')
    await wrapper.find('button[title="Back"]').trigger('click')
    expect(wrapper.find('.settings-page').exists()).toBe(false)
    expect(wrapper.find('.settings-nav').exists()).toBe(true)
    expect(router.currentRoute.value.query.settingsSection).toBe('rules')
  })

  it('on a narrow screen without a section starts with the list', async () => {
    narrowScreen(true)
    const { wrapper } = await open({ tool: 'settings' })
    expect(wrapper.find('.settings-nav').exists()).toBe(true)
    expect(wrapper.find('.settings-page').exists()).toBe(false)
  })

  it('a failed save shows "Save failed" and the page keeps its edits unsaved; a good one clears the mark', async () => {
    const store = useMailboxSettings(MAILBOX)
    const save = vi.spyOn(store, 'save').mockRejectedValueOnce(new Error('Service unreachable')).mockResolvedValueOnce()
    const { wrapper } = await open({ tool: 'settings' })
    await (await pageElement(wrapper, 'input.name')).setValue('Ann Example')
    await wrapper.find('button.save').trigger('click')
    await flushPromises()
    expect(save).toHaveBeenCalledWith({ displayName: 'Ann Example' })
    expect(useToasts().toasts.value.map((toast) => [toast.type, toast.title, toast.message])).toEqual([
      ['error', 'Save failed', 'Service unreachable'],
    ])
    expect((wrapper.find('input.name').element as HTMLInputElement).value).toBe('Ann Example')
    expect(wrapper.find('.unsaved').exists()).toBe(true)

    await wrapper.find('button.save').trigger('click')
    await flushPromises()
    expect(useToasts().toasts.value.at(-1)).toMatchObject({ type: 'success', title: 'Settings saved', message: '' })
    expect(wrapper.find('.unsaved').exists()).toBe(false)
  })

  it('makes the page anew when it is chosen again, dropping what was not saved', async () => {
    const { wrapper } = await open({ tool: 'settings' })
    await (await pageElement(wrapper, 'input.name')).setValue('Unsaved name')
    await wrapper.find('[data-key="rules"]').trigger('click')
    await pageElement(wrapper, '.test-page')
    await wrapper.find('[data-key="profile"]').trigger('click')
    expect(((await pageElement(wrapper, 'input.name')).element as HTMLInputElement).value).not.toBe('Unsaved name')
  })
})
