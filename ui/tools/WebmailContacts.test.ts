import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { mailApi } from '@/api/mailApiService'
import { ApiError } from '@/api/errors'
import type { Contact } from '@/api/types'
import { i18n } from '@/shell/i18n'
import { useConfirmation } from '@/shell/useConfirmation'
import { useToasts } from '@/shell/useToasts'
import WebmailContacts from './WebmailContacts.vue'

const LENA: Contact = { _id: 'c1', firstName: 'Lena', lastName: 'Schröder', email: 'lena@bw.test', company: 'Brightwave' }
const KARL: Contact = { _id: 'c2', name: 'Karl Heinz Bäcker', email: 'karl@post.test' }

// The virtual list sizes itself from its scroll area; give it room for a few rows.
const clientHeight = Object.getOwnPropertyDescriptor(Element.prototype, 'clientHeight')
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, 'clientHeight', {
    configurable: true,
    get(this: HTMLElement) {
      return this.classList?.contains('contacts-scroller') ? 480 : 0
    },
  })
})
afterAll(() => {
  if (clientHeight) Object.defineProperty(HTMLElement.prototype, 'clientHeight', clientHeight)
  else delete (HTMLElement.prototype as { clientHeight?: number }).clientHeight
})

let wrapper: VueWrapper | null = null
let book: Contact[] = []

async function open() {
  wrapper = mount(WebmailContacts, { props: { mailboxId: 'mb1' }, global: { plugins: [i18n] }, attachTo: document.body })
  await flushPromises()
  return wrapper
}

function rowNames(view: VueWrapper) {
  return view.findAll('.contact-name').map((row) => row.text())
}

async function fill(view: VueWrapper, fields: Record<string, string>) {
  for (const [name, value] of Object.entries(fields)) await view.find(`input[name="${name}"]`).setValue(value)
}

function saveButton(view: VueWrapper) {
  return view.find('.contact-save')
}

async function answerConfirmation(confirmed: boolean) {
  await vi.waitFor(() => expect(useConfirmation().confirmations.value).toHaveLength(1))
  const [asked] = useConfirmation().confirmations.value
  useConfirmation().answerConfirmation(asked!.id, confirmed)
  await vi.waitFor(() => expect(useConfirmation().confirmations.value).toHaveLength(0))
  await flushPromises()
}

beforeEach(() => {
  book = [LENA, KARL]
  vi.spyOn(mailApi, 'getContacts').mockImplementation(async () => ({ contacts: [...book] }))
  useToasts().clear()
  useConfirmation().clear()
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  vi.restoreAllMocks()
})

describe('WebmailContacts', () => {
  it('lists the book, filters it and keeps the list when a load fails', async () => {
    const view = await open()
    expect(rowNames(view)).toEqual(['Lena Schröder', 'Karl Heinz Bäcker'])
    expect(view.find('.contact-detail').text()).toBe('lena@bw.test · Brightwave')

    await view.find('.contacts-filter').setValue('BRIGHT')
    expect(rowNames(view)).toEqual(['Lena Schröder'])
    await view.find('.contacts-filter').setValue('nobody')
    expect(view.find('.contacts-empty').text()).toBe('No contacts')

    const log = vi.spyOn(console, 'error').mockImplementation(() => {})
    vi.mocked(mailApi.getContacts).mockRejectedValue(new ApiError('offline'))
    const again = await open()
    expect(log).toHaveBeenCalledWith('Failed to load contacts:', expect.any(ApiError))
    expect(again.find('.contacts-empty').exists()).toBe(true)
  })

  it('adds with trimmed fields once even when the save is clicked twice, then reloads', async () => {
    let finish!: () => void
    const create = vi.spyOn(mailApi, 'createContact').mockImplementation(
      () => new Promise((resolve) => (finish = () => resolve({ contact: { _id: 'c3' } }))),
    )
    const view = await open()
    expect(saveButton(view).attributes('disabled')).toBeDefined()
    await fill(view, { firstName: ' Jo ', lastName: 'Doe ', email: ' jo@doe.test', company: '', phone: ' 1 ' })
    expect(saveButton(view).text()).toBe('Add')

    await view.find('form.contact-form').trigger('submit')
    await view.find('form.contact-form').trigger('submit')
    expect(saveButton(view).attributes('disabled')).toBeDefined()
    book = [...book, { _id: 'c3', firstName: 'Jo', lastName: 'Doe', email: 'jo@doe.test' }]
    finish()
    await flushPromises()

    expect(create).toHaveBeenCalledTimes(1)
    expect(create).toHaveBeenCalledWith('mb1', { firstName: 'Jo', lastName: 'Doe', email: 'jo@doe.test', company: '', phone: '1' })
    expect(useToasts().toasts.value.map((t) => [t.type, t.title, t.message])).toEqual([['success', 'Contact added', 'Jo Doe']])
    expect(rowNames(view)).toContain('Jo Doe')
    expect((view.find('input[name="firstName"]').element as HTMLInputElement).value).toBe('')
  })

  it('edits an older record by splitting its name, and keeps the form when the save fails', async () => {
    const update = vi.spyOn(mailApi, 'updateContact').mockRejectedValueOnce(new ApiError('Field email is not valid'))
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const view = await open()
    await view.findAll('.contact-edit')[1]!.trigger('click')
    expect(view.find('.contact-form-title').text()).toBe('Edit')
    expect(saveButton(view).text()).toBe('Save')
    expect((view.find('input[name="firstName"]').element as HTMLInputElement).value).toBe('Karl')
    expect((view.find('input[name="lastName"]').element as HTMLInputElement).value).toBe('Heinz Bäcker')

    await fill(view, { company: 'Bäckerei' })
    await view.find('form.contact-form').trigger('submit')
    await flushPromises()
    expect(update).toHaveBeenCalledWith('mb1', 'c2', expect.objectContaining({ firstName: 'Karl', company: 'Bäckerei' }))
    expect(useToasts().toasts.value.map((t) => [t.title, t.message])).toEqual([['Save failed', 'Field email is not valid']])
    expect((view.find('input[name="company"]').element as HTMLInputElement).value).toBe('Bäckerei')
    expect(view.find('.contact-form-title').text()).toBe('Edit')

    update.mockResolvedValueOnce({})
    await view.find('form.contact-form').trigger('submit')
    await flushPromises()
    expect(useToasts().toasts.value.at(-1)?.title).toBe('Contact updated')
    expect(view.find('.contact-form-title').text()).toBe('New contact')

    await view.findAll('.contact-edit')[0]!.trigger('click')
    await view.find('.contact-cancel').trigger('click')
    expect(view.find('.contact-form-title').text()).toBe('New contact')
    expect((view.find('input[name="email"]').element as HTMLInputElement).value).toBe('')
  })

  it('deletes after the confirmation, emptying the form of the contact being edited', async () => {
    const remove = vi.spyOn(mailApi, 'deleteContact').mockResolvedValue({ message: 'Contact deleted' } as never)
    const view = await open()
    await view.findAll('.contact-edit')[0]!.trigger('click')

    await view.findAll('.contact-delete')[0]!.trigger('click')
    const [asked] = useConfirmation().confirmations.value
    expect([asked?.type, asked?.title, asked?.message]).toEqual([
      'danger',
      'Delete contact?',
      "Remove Lena Schröder from your contacts? This can't be undone.",
    ])
    await answerConfirmation(false)
    expect(remove).not.toHaveBeenCalled()

    book = [KARL]
    await view.findAll('.contact-delete')[0]!.trigger('click')
    await answerConfirmation(true)
    expect(remove).toHaveBeenCalledWith('mb1', 'c1')
    expect(view.find('.contact-form-title').text()).toBe('New contact')
    expect(useToasts().toasts.value.map((t) => [t.title, t.message])).toEqual([['Contact deleted', 'Lena Schröder']])
    expect(rowNames(view)).toEqual(['Karl Heinz Bäcker'])
  })

  it('reports a failed delete and keeps the list', async () => {
    vi.spyOn(mailApi, 'deleteContact').mockRejectedValue(new ApiError('Contact not found'))
    const log = vi.spyOn(console, 'error').mockImplementation(() => {})
    const view = await open()
    await view.findAll('.contact-delete')[1]!.trigger('click')
    await answerConfirmation(true)
    expect(log).toHaveBeenCalledWith('Delete contact failed:', expect.any(ApiError))
    expect(useToasts().toasts.value.map((t) => [t.type, t.title, t.message])).toEqual([['error', 'Delete failed', 'Contact not found']])
    expect(rowNames(view)).toHaveLength(2)
  })
})
