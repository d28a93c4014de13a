import { mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import { nextTick } from 'vue'
import { i18n, setLocale } from '@/shell/i18n'
import AdvancedSearchModal from './AdvancedSearchModal.vue'

let mounted: VueWrapper | null = null

function field(name: string): HTMLInputElement | HTMLSelectElement {
  const element = document.querySelector<HTMLInputElement | HTMLSelectElement>(`[data-field="${name}"]`)
  if (!element) throw new Error(`no field ${name}`)
  return element
}

function fill(name: string, value: string): void {
  const element = field(name)
  element.value = value
  element.dispatchEvent(new Event(element instanceof HTMLSelectElement ? 'change' : 'input'))
}

async function open(initialQuery: string) {
  mounted = mount(AdvancedSearchModal, { props: { open: true, initialQuery }, global: { plugins: [i18n] }, attachTo: document.body })
  await nextTick()
  return mounted
}

function clickButton(text: string): void {
  const button = [...document.querySelectorAll('button')].find((candidate) => candidate.textContent?.trim() === text)
  if (!button) throw new Error(`no button ${text}`)
  button.click()
}

afterEach(() => {
  mounted?.unmount()
  mounted = null
  setLocale('en')
  document.body.innerHTML = ''
})

describe('the search options dialog', () => {
  it('builds the text from the form and closes on Search', async () => {
    const dialog = await open('invoice')
    expect(document.querySelector('[role="dialog"]')?.getAttribute('aria-label')).toBe('Search options')
    expect(field('hasTheWords').value).toBe('invoice')
    fill('from', 'Ann Example')
    fill('doesntHave', 'spam ads')
    fill('size', '5')
    fill('sizeUnit', 'KB')
    fill('sizeOp', 'smaller')
    fill('searchIn', 'archive')
    await nextTick()
    clickButton('Search')
    await nextTick()
    expect(dialog.emitted('search')?.[0]?.[0]).toBe('from:"Ann Example" invoice -spam -ads smaller:5K in:archive')
    expect(dialog.emitted('close')).toHaveLength(1)
  })

  it('searches on Enter and starts over with the current text on each opening', async () => {
    const dialog = await open('first')
    fill('subject', 'report')
    await nextTick()
    field('subject').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))
    await nextTick()
    expect(dialog.emitted('search')?.[0]?.[0]).toBe('subject:report first in:anywhere')

    await dialog.setProps({ open: false })
    await dialog.setProps({ open: true, initialQuery: 'subject:report first in:anywhere' })
    await nextTick()
    expect(field('subject').value).toBe('')
    expect(field('hasTheWords').value).toBe('subject:report first in:anywhere')
    clickButton('Search')
    expect(dialog.emitted('search')?.[1]?.[0]).toBe('subject:report first in:anywhere')
  })

  it.each(['0', '-3', 'big'])('refuses the size %s and sends nothing', async (size) => {
    const dialog = await open('')
    fill('size', size)
    await nextTick()
    clickButton('Search')
    await nextTick()
    expect(dialog.emitted('search')).toBeUndefined()
    expect(document.querySelector('.size-error')?.textContent).toContain('Enter a size above 0')
    expect(field('size').getAttribute('aria-invalid')).toBe('true')
  })

  it('hands its form to "+ New filter" so a rule can be built from the search', async () => {
    mounted = mount(AdvancedSearchModal, {
      props: { open: true, initialQuery: 'invoice', canCreateFilter: true },
      global: { plugins: [i18n] },
      attachTo: document.body,
    })
    await nextTick()
    fill('from', 'demo2@quorvel.test')
    await nextTick()
    clickButton('+ New filter')
    const [query, form] = mounted.emitted('create-filter')?.[0] ?? []
    expect(query).toBe('from:demo2@quorvel.test invoice in:anywhere')
    expect(form).toMatchObject({ from: 'demo2@quorvel.test', hasTheWords: 'invoice' })
  })

  it('closes without searching from Close and a click outside, with German labels', async () => {
    setLocale('de')
    const dialog = await open('x')
    expect(document.body.textContent).toContain('Enthält nicht')
    clickButton('Schließen')
    ;(document.querySelector('.fixed.inset-0') as HTMLElement).click()
    expect(dialog.emitted('close')).toHaveLength(2)
    expect(dialog.emitted('search')).toBeUndefined()
  })
})
