import { afterEach, describe, expect, it } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { nextTick } from 'vue'
import { i18n } from '@/shell/i18n'
import PickerDialog from './PickerDialog.vue'

describe('PickerDialog', () => {
  let wrapper: VueWrapper | null = null
  afterEach(() => {
    wrapper?.unmount()
    wrapper = null
    document.body.innerHTML = ''
  })

  async function openFrom(opener: HTMLButtonElement) {
    opener.focus()
    wrapper = mount(PickerDialog, {
      props: { open: false, title: 'Pick one' },
      slots: { default: '<input class="first" />', action: '<button class="go">Go</button>' },
      global: { plugins: [i18n] },
      attachTo: document.body,
    })
    await wrapper.setProps({ open: true })
    await nextTick()
    return document.querySelector<HTMLElement>('[role=dialog]')!
  }

  it('takes the focus on opening and gives it back on closing', async () => {
    const opener = document.body.appendChild(document.createElement('button'))
    const dialog = await openFrom(opener)
    expect(dialog.getAttribute('aria-label')).toBe('Pick one')
    expect(document.activeElement?.className).toBe('first')
    await wrapper!.setProps({ open: false })
    expect(document.activeElement).toBe(opener)
  })

  it.each([
    ['Escape in the box', (dialog: HTMLElement) => dialog.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))],
    ['a click on the backdrop', (dialog: HTMLElement) => (dialog.parentElement as HTMLElement).click()],
    ['Cancel', (dialog: HTMLElement) => [...dialog.querySelectorAll('button')].find((b) => b.textContent?.trim() === 'Cancel')!.click()],
  ])('asks to close on %s, not on a click inside', async (_, act) => {
    const dialog = await openFrom(document.body.appendChild(document.createElement('button')))
    dialog.querySelector<HTMLElement>('.first')!.click()
    expect(wrapper!.emitted('close')).toBeUndefined()
    act(dialog)
    expect(wrapper!.emitted('close')).toHaveLength(1)
  })
})
