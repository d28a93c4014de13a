import { afterEach, describe, expect, it } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { i18n } from '@/shell/i18n'
import KeyboardShortcutsModal from './KeyboardShortcutsModal.vue'
import { keyParts } from './shortcutHelp'

let wrapper: VueWrapper | null = null

async function open(enabled: boolean) {
  wrapper = mount(KeyboardShortcutsModal, { props: { open: true, enabled }, global: { plugins: [i18n] }, attachTo: document.body })
  await flushPromises()
  return wrapper
}

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
})

describe('keyboard help', () => {
  it.each([
    ['g then i', [{ cap: 'g' }, { joiner: 'then' }, { cap: 'i' }]],
    ['o or Enter', [{ cap: 'o' }, { joiner: 'or' }, { cap: 'Enter' }]],
    ['+ or =', [{ cap: '+' }, { joiner: 'or' }, { cap: '=' }]],
    ['Shift+i', [{ cap: 'Shift+i' }]],
  ])('draws %j as its key caps', (keys, parts) => {
    expect(keyParts(keys)).toEqual(parts)
  })

  it('lists four sections under its title and the "?" cap, and closes from its buttons and outside', async () => {
    const help = await open(true)
    const sections = [...document.querySelectorAll('.kbd-help-section h3')].map((heading) => heading.textContent)
    expect(sections).toEqual(['Jumping', 'Threadlist', 'Application', 'Actions'])
    expect(document.querySelector('#kbd-help-title')?.textContent).toBe('Keyboard shortcuts')
    expect(document.querySelector('.kbd-help-subtitle')?.textContent?.replace(/\s+/g, ' ').trim()).toBe('Press ? any time to open this menu')
    expect(document.querySelector('.kbd-help-off')).toBeNull()
    document.querySelector<HTMLElement>('.kbd-help-close')?.click()
    document.querySelector<HTMLElement>('.kbd-help-done')?.click()
    document.querySelector<HTMLElement>('.kbd-help-backdrop')?.click()
    document.querySelector<HTMLElement>('.kbd-help')?.click()
    expect(help.emitted('close')).toHaveLength(3)
  })

  it('says when shortcuts are off and offers to turn them on', async () => {
    const help = await open(false)
    expect(document.querySelector('.kbd-help-off')?.textContent).toContain('Keyboard shortcuts are off')
    expect(document.activeElement?.classList.contains('kbd-help-turn-on')).toBe(true)
    document.querySelector<HTMLElement>('.kbd-help-turn-on')?.click()
    expect(help.emitted('turn-on')).toHaveLength(1)
  })
})
