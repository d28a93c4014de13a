import { afterEach, describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { i18n } from '@/shell/i18n'
import ReadingPane from './ReadingPane.vue'
import { ratioKey } from './readingPaneRatio'

function mountPane(mode: 'right' | 'below', box = { left: 100, top: 50, width: 1000, height: 600 }) {
  const wrapper = mount(ReadingPane, {
    props: { mode },
    slots: { list: '<div class="list" />' },
    global: { plugins: [i18n] },
    attachTo: document.body,
  })
  const pane = wrapper.element as HTMLElement
  pane.getBoundingClientRect = () =>
    ({ ...box, right: box.left + box.width, bottom: box.top + box.height, x: box.left, y: box.top }) as DOMRect
  return wrapper
}

function drag(wrapper: ReturnType<typeof mountPane>, clientX: number, clientY: number) {
  const divider = wrapper.get('[role="separator"]')
  divider.element.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, clientX, clientY }))
  window.dispatchEvent(new PointerEvent('pointermove', { clientX, clientY }))
  window.dispatchEvent(new PointerEvent('pointerup', { clientX, clientY }))
}

describe('reading pane', () => {
  afterEach(() => {
    localStorage.clear()
    document.body.innerHTML = ''
  })

  it.each([
    ['right', '90', 40],
    ['below', 'wide', 50],
    ['right', '15', 15],
    ['below', '80', 80],
  ] as const)('in "%s" mode a stored %s gives %i %%', (mode, stored, expected) => {
    localStorage.setItem(ratioKey(mode), stored)
    expect((mountPane(mode).vm as unknown as { ratio: number }).ratio).toBe(expected)
  })

  // A right pane keeps 480 px for the message view: in a 1000 px pane the list stops at 52 %.
  it.each([
    ['right', 1095, 0, 1000, '52'],
    ['right', 3095, 0, 3000, '80'],
    ['right', 100, 0, 1000, '15'],
    ['right', 433.7, 0, 1000, '33'],
    ['below', 0, 50 + 600 * 0.627, 1000, '63'],
  ] as const)('dragging in "%s" mode to (%d, %d) in a pane %d px wide saves %s as a whole number', async (mode, x, y, width, saved) => {
    const wrapper = mountPane(mode, { left: 100, top: 50, width, height: 600 })
    drag(wrapper, x, y)
    await flushPromises()
    expect(localStorage.getItem(ratioKey(mode))).toBe(saved)
    expect((wrapper.vm as unknown as { ratio: number }).ratio).toBe(Number(saved))
  })

  it('shows the placeholder while no conversation is open', () => {
    expect(mountPane('below').text()).toContain('Select a conversation to read')
  })
})
