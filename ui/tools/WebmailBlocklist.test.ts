import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { mailApi } from '@/api/mailApiService'
import { ApiError } from '@/api/errors'
import type { BlocklistAnswer } from '@/api/types'
import { i18n } from '@/shell/i18n'
import { useToasts } from '@/shell/useToasts'
import WebmailBlocklist from './WebmailBlocklist.vue'

let wrapper: VueWrapper | null = null
let stored: BlocklistAnswer = {}

async function open() {
  wrapper = mount(WebmailBlocklist, { props: { mailboxId: 'mb1' }, global: { plugins: [i18n] }, attachTo: document.body })
  await flushPromises()
  return wrapper
}

const section = (view: VueWrapper, type: 'email' | 'domain') => view.find(`[data-block-type="${type}"]`)
const labels = (view: VueWrapper, type: 'email' | 'domain') =>
  section(view, type).findAll('.blocklist-label').map((label) => label.text())
const toastLines = () => useToasts().toasts.value.map((toast) => [toast.type, toast.title, toast.message])

beforeEach(() => {
  stored = {}
  vi.spyOn(mailApi, 'getBlocklist').mockImplementation(async () => structuredClone(stored))
  useToasts().clear()
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  vi.restoreAllMocks()
})

describe('WebmailBlocklist', () => {
  it('shows both lists with their fallbacks, and the hint when a list is empty', async () => {
    stored = {
      blockedEmails: [
        { _id: 'b1', blockType: 'email', value: 'x@spam.test', address: 'x@spam.test' },
        { _id: 'b2', blockType: 'email', value: 'y@spam.test' },
      ],
    }
    const view = await open()
    expect(view.find('h2').text()).toBe('Block list')
    expect(view.find('.blocklist-intro').text()).toBe('Block individual senders or entire domains from reaching your inbox.')
    expect(labels(view, 'email')).toEqual(['x@spam.test', 'y@spam.test'])
    expect(section(view, 'domain').find('.blocklist-empty').text()).toBe("You haven't blocked anyone yet.")

    stored = { blockedDomains: [{ _id: 'd1', blockType: 'domain', value: 'spam.test', domain: 'spam.test' }, { _id: 'd2', blockType: 'domain', value: 'junk.test' }] }
    const second = await open()
    expect(labels(second, 'domain')).toEqual(['*@spam.test', '*@junk.test'])
  })

  it('cannot submit an empty field by the button or by Enter', async () => {
    const create = vi.spyOn(mailApi, 'createBlock')
    const view = await open()
    for (const type of ['email', 'domain'] as const) {
      expect(section(view, type).find('.blocklist-add').attributes('disabled')).toBeDefined()
      await section(view, type).find('.blocklist-input').trigger('keydown', { key: 'Enter' })
      await section(view, type).find('form').trigger('submit')
    }
    expect(create).not.toHaveBeenCalled()
  })

  it.each([
    ['email', 'Spammer@Example.test', 'Blocked', 'Spammer@Example.test'],
    ['domain', 'spam.test', 'Domain blocked', '*@spam.test'],
  ] as const)('adds a %s block as typed, once, and reloads', async (type, text, title, message) => {
    let finish!: () => void
    const create = vi.spyOn(mailApi, 'createBlock').mockImplementation(
      () => new Promise((resolve) => (finish = () => resolve({ block: { _id: 'n1', blockType: type, value: 'spam.test' } }))),
    )
    const view = await open()
    await section(view, type).find('.blocklist-input').setValue(text)
    await section(view, type).find('form').trigger('submit')
    await section(view, type).find('form').trigger('submit')
    expect(section(view, type).find('.blocklist-add').attributes('disabled')).toBeDefined()
    stored = type === 'domain' ? { blockedDomains: [{ _id: 'n1', blockType: 'domain', value: 'spam.test', domain: 'spam.test' }] } : {}
    finish()
    await flushPromises()

    expect(create).toHaveBeenCalledTimes(1)
    expect(create).toHaveBeenCalledWith('mb1', { blockType: type, value: text })
    expect(toastLines()).toEqual([['success', title, message]])
    expect((section(view, type).find('.blocklist-input').element as HTMLInputElement).value).toBe('')
    if (type === 'domain') expect(labels(view, 'domain')).toEqual(['*@spam.test'])
  })

  it('keeps the typed text when a block fails', async () => {
    vi.spyOn(mailApi, 'createBlock').mockRejectedValue(new ApiError('Invalid domain: spam', 400))
    const log = vi.spyOn(console, 'error').mockImplementation(() => {})
    const view = await open()
    await section(view, 'domain').find('.blocklist-input').setValue('spam')
    await section(view, 'domain').find('form').trigger('submit')
    await flushPromises()
    expect(log).toHaveBeenCalledWith('Block domain failed:', expect.any(ApiError))
    expect(toastLines()).toEqual([['error', 'Block failed', 'Invalid domain: spam']])
    expect((section(view, 'domain').find('.blocklist-input').element as HTMLInputElement).value).toBe('spam')
  })

  it('unblocks and reloads, and keeps the entry when that fails', async () => {
    stored = { blockedEmails: [{ _id: 'b1', blockType: 'email', value: 'x@spam.test' }] }
    const remove = vi.spyOn(mailApi, 'deleteBlock').mockRejectedValueOnce(new ApiError('Block not found', 404))
    const log = vi.spyOn(console, 'error').mockImplementation(() => {})
    const view = await open()

    await view.find('.blocklist-unblock').trigger('click')
    await flushPromises()
    expect(log).toHaveBeenCalledWith('Unblock failed:', expect.any(ApiError))
    expect(toastLines()).toEqual([['error', 'Unblock failed', 'Block not found']])
    expect(labels(view, 'email')).toEqual(['x@spam.test'])

    remove.mockResolvedValueOnce({ message: 'Unblocked' } as never)
    stored = {}
    await view.find('.blocklist-unblock').trigger('click')
    await flushPromises()
    expect(remove).toHaveBeenLastCalledWith('mb1', 'b1')
    expect(toastLines().at(-1)).toEqual(['success', 'Unblocked', 'x@spam.test'])
    expect(labels(view, 'email')).toEqual([])
  })
})
