import { afterEach, describe, expect, it } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { nextTick } from 'vue'
import { i18n } from '@/shell/i18n'
import SnoozePicker from './SnoozePicker.vue'

/** A local date-and-time text as the field holds it. */
function localField(date: Date): string {
  const pad = (value: number) => String(value).padStart(2, '0')
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}T${pad(date.getHours())}:${pad(date.getMinutes())}`
}

describe('SnoozePicker', () => {
  let wrapper: VueWrapper | null = null
  afterEach(() => {
    wrapper?.unmount()
    wrapper = null
    document.body.innerHTML = ''
  })

  it.each([
    ['an hour ago keeps "Snooze" disabled and asks for a future time', -3600_000, true],
    ['tomorrow snoozes', 86400_000, false],
  ])('a custom time of %s', async (_name, offset, past) => {
    wrapper = mount(SnoozePicker, { props: { open: true }, global: { plugins: [i18n] }, attachTo: document.body })
    await nextTick()
    const field = document.querySelector<HTMLInputElement>('input[type=datetime-local]')!
    field.value = localField(new Date(Date.now() + offset))
    field.dispatchEvent(new Event('input'))
    await nextTick()
    const snooze = [...document.querySelectorAll<HTMLButtonElement>('button')].find((button) => button.textContent?.trim() === 'Snooze')!
    expect(snooze.disabled).toBe(past)
    expect(document.querySelector('.snooze-hint')?.textContent ?? null).toBe(past ? 'Pick a time in the future' : null)
    snooze.click()
    expect(wrapper.emitted('snooze') ?? []).toHaveLength(past ? 0 : 1)
  })

  it('raises "Someday" without a time', async () => {
    wrapper = mount(SnoozePicker, { props: { open: true }, global: { plugins: [i18n] }, attachTo: document.body })
    await nextTick()
    document.querySelector<HTMLButtonElement>('[data-preset="someday"]')!.click()
    expect(wrapper.emitted('snooze')).toEqual([[null]])
  })
})
