import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { i18n } from '@/shell/i18n'
import type { ContactsAnswer, Recipient } from '@/api/types'

const autocomplete = vi.fn<(mailboxId: string, query: string, limit?: number) => Promise<ContactsAnswer>>()
vi.mock('@/api/mailApiService', () => ({ mailApi: { autocompleteContacts: (...args: [string, string, number]) => autocomplete(...args) } }))

import MailRecipientInput from './MailRecipientInput.vue'
import { useRecipientBook } from './recipientBook'

let wrapper: VueWrapper | null = null

function mountField(modelValue: Recipient[] = [], mailboxId = 'mbx') {
  wrapper = mount(MailRecipientInput, {
    props: {
      modelValue,
      mailboxId,
      'onUpdate:modelValue': (value: Recipient[]) => wrapper?.setProps({ modelValue: value }),
    },
    global: { plugins: [i18n] },
    attachTo: document.body,
  })
  return wrapper
}

function chips(field: VueWrapper): Recipient[] {
  return (field.props() as { modelValue: Recipient[] }).modelValue
}

function options(field: VueWrapper): string[] {
  return field.findAll('[role="option"]').map((row) => row.attributes('data-email') ?? '')
}

function deferred<T>() {
  let resolve: (value: T) => void = () => undefined
  const promise = new Promise<T>((done) => (resolve = done))
  return { promise, resolve }
}

beforeEach(() => {
  autocomplete.mockReset()
  autocomplete.mockResolvedValue({ contacts: [] })
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  vi.useRealTimers()
})

describe('MailRecipientInput', () => {
  it('commits usable pieces at Enter, drops an invalid middle piece and keeps a lone invalid one', async () => {
    const field = mountField([], '')
    const input = field.find('input')
    await input.trigger('focus')
    await input.setValue('a@one.test; oops, b@two.test')
    await input.trigger('keydown', { key: 'Enter' })
    expect(chips(field)).toEqual([{ email: 'a@one.test' }, { email: 'b@two.test' }])
    expect((input.element as HTMLInputElement).value).toBe('')

    await input.setValue('oops')
    await input.trigger('keydown', { key: 'Enter' })
    expect(chips(field)).toHaveLength(2)
    expect((input.element as HTMLInputElement).value).toBe('oops')
  })

  it('commits on leaving only a whole usable token, and ends editing 150 ms later', async () => {
    vi.useFakeTimers()
    const field = mountField([], '')
    const input = field.find('input')
    await input.trigger('focus')
    await input.setValue('a@one.test, b@two.test')
    await input.trigger('blur')
    expect(chips(field)).toEqual([])

    await input.trigger('focus')
    await input.setValue('Ann <Ann@One.test>')
    await input.trigger('blur')
    expect(chips(field)).toEqual([{ email: 'ann@one.test', name: 'Ann' }])
    expect(field.attributes('data-editing')).toBe('true')
    vi.advanceTimersByTime(150)
    await field.vm.$nextTick()
    expect(field.attributes('data-editing')).toBe('false')
  })

  it('removes the last chip with Backspace only when nothing is typed', async () => {
    const field = mountField([{ email: 'a@x.test' }, { email: 'b@x.test' }], '')
    const input = field.find('input')
    await input.setValue('c')
    await input.trigger('keydown', { key: 'Backspace' })
    expect(chips(field)).toHaveLength(2)
    await input.setValue('')
    await input.trigger('keydown', { key: 'Backspace' })
    expect(chips(field)).toEqual([{ email: 'a@x.test' }])
  })

  it('uses only the answer to the latest request', async () => {
    const first = deferred<ContactsAnswer>()
    const second = deferred<ContactsAnswer>()
    autocomplete.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise)
    const field = mountField()
    const input = field.find('input')
    await input.trigger('focus')
    await input.setValue('zq')
    await input.setValue('zqx')
    expect(autocomplete.mock.calls.map((call) => call.slice(0, 3))).toEqual([
      ['mbx', 'zq', 8],
      ['mbx', 'zqx', 8],
    ])
    second.resolve({ contacts: [{ _id: 'c2', email: 'zqx-later@svc.test', name: 'Later' }] })
    await flushPromises()
    first.resolve({ contacts: [{ _id: 'c1', email: 'zq-earlier@svc.test', name: 'Earlier' }] })
    await flushPromises()
    expect(options(field)).toEqual(['zqx-later@svc.test'])
  })

  it('shows 8 book prefix matches before any contact, and picks with the pointer keeping the focus', async () => {
    const book = useRecipientBook()
    for (let i = 0; i < 10; i++) book.add(`kim${i}@book.test`, `Kim ${i}`)
    autocomplete.mockResolvedValue({
      contacts: Array.from({ length: 5 }, (_, i) => ({ _id: `c${i}`, email: `kim-svc${i}@svc.test`, name: `Svc ${i}` })),
    })
    const field = mountField()
    const input = field.find('input')
    input.element.focus()
    await input.trigger('focus')
    await input.setValue('kim')
    await flushPromises()
    expect(options(field)).toEqual(Array.from({ length: 8 }, (_, i) => `kim${i}@book.test`))
    expect(input.attributes('aria-expanded')).toBe('true')

    await input.trigger('keydown', { key: 'ArrowUp' })
    expect(input.attributes('aria-activedescendant')).toMatch(/-7$/)
    await field.findAll('[role="option"]')[2]!.trigger('mousedown')
    expect(chips(field)).toEqual([{ email: 'kim2@book.test', name: 'Kim 2' }])
    expect(document.activeElement).toBe(input.element)
    expect(options(field)).toEqual([])
  })

  it('shows more than three chips as one line outside editing, and follows outside changes', async () => {
    const list = ['a', 'b', 'c', 'd'].map((letter) => ({ email: `${letter}@x.test` }))
    const field = mountField(list, '')
    expect(field.find('.recipient-summary').text()).toBe('a@x.test, b@x.test, c@x.test, d@x.test')
    await field.setProps({ modelValue: [{ email: 'e@x.test', name: 'Eve' }] })
    expect(field.find('.recipient-summary').exists()).toBe(false)
    expect(field.find('.recipient-chip').text()).toBe('Eve (e@x.test)')
  })
})
