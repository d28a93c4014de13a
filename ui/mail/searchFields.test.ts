import { mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import { i18n, setLocale } from '@/shell/i18n'
import MailTopBar from './MailTopBar.vue'
import ListToolbar from './list/ListToolbar.vue'

let mounted: VueWrapper | null = null

function field(): HTMLInputElement | null {
  return document.querySelector<HTMLInputElement>('[data-search-input]')
}

function topBar(): void {
  mounted = mount(MailTopBar, {
    props: { title: 'Inbox', narrow: true, searchQuery: '', accountMenuOpen: false },
    global: { plugins: [i18n], stubs: { AccountMenu: true } },
    attachTo: document.body,
  })
}

function listToolbar(): void {
  mounted = mount(ListToolbar, {
    props: {
      folder: 'inbox',
      selectionCount: 0,
      allBox: false,
      searchQuery: '',
      count: null,
      showPaging: false,
      canPrevious: false,
      canNext: false,
      refreshing: false,
    },
    global: { plugins: [i18n] },
    attachTo: document.body,
  })
}

afterEach(() => {
  mounted?.unmount()
  mounted = null
  setLocale('en')
  document.body.innerHTML = ''
})

describe('the search fields of the mail view', () => {
  // The search shortcut finds the visible field by this marker: German placeholders do not say "Search".
  it.each([
    ['the top bar on phones', topBar],
    ['the list toolbar on wide screens', listToolbar],
  ])('%s carries the search marker in German too', (_field, render) => {
    setLocale('de')
    render()
    expect(field()?.type).toBe('search')
    expect(field()?.placeholder).toContain('durchsuchen')
  })
})

describe('the search field', () => {
  it('clears with the button and with Escape, keeping the focus in the field', async () => {
    const SearchField = (await import('./SearchField.vue')).default
    mounted = mount(SearchField, { props: { modelValue: 'hello', advanced: true }, attachTo: document.body })
    const wrapper = mounted
    const input = field()!
    expect(input.getAttribute('autocomplete')).toBe('off')
    expect(input.getAttribute('spellcheck')).toBe('false')
    document.querySelector<HTMLButtonElement>('.search-clear')!.click()
    expect(wrapper.emitted('update:modelValue')).toEqual([['']])
    expect(document.activeElement).toBe(input)
    input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    expect(wrapper.emitted('update:modelValue')).toEqual([[''], ['']])
    document.querySelector<HTMLButtonElement>('.search-options')!.click()
    expect(wrapper.emitted('advanced')).toHaveLength(1)
  })
})
