import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { ApiError } from '@/api/errors'
import { i18n } from '@/shell/i18n'
import { useToasts } from '@/shell/useToasts'
import SieveScriptSection, { type SieveApi } from './SieveScriptSection.vue'

let mounted: VueWrapper | null = null

async function open(api: Partial<Record<keyof SieveApi, unknown>>) {
  mounted = mount(SieveScriptSection, { props: { mailboxId: 'mb', api: api as SieveApi }, global: { plugins: [i18n] } })
  await flushPromises()
  return mounted
}

const toasts = () => useToasts().toasts.value.map((toast) => [toast.type, toast.title, toast.message])
const text = (page: VueWrapper) => (page.find('textarea').element as HTMLTextAreaElement).value

afterEach(() => {
  mounted?.unmount()
  mounted = null
  useToasts().clear()
  vi.useRealTimers()
})

describe('the raw Sieve script', () => {
  it.each<[string, unknown]>([
    ['a 404 status', new ApiError('No script', 404)],
    ['"Not Found" in the message', new Error('Sieve script not found')],
  ])('counts %s as an empty script without an error', async (_name, failure) => {
    const page = await open({ getSieveScript: vi.fn(async () => Promise.reject(failure)) })
    expect(text(page)).toBe('')
    expect(toasts()).toEqual([])
  })

  it('shows any other load failure', async () => {
    await open({ getSieveScript: vi.fn(async () => Promise.reject(new ApiError('Service unavailable', 503))) })
    expect(toasts()).toEqual([['error', 'Failed to load Sieve script', 'Service unavailable']])
  })

  it('lists problems as the script is typed and only then blocks saving', async () => {
    const page = await open({ getSieveScript: vi.fn(async () => ({ script: 'require "fileinto";\n' })) })
    expect(page.find('.sieve-ok').text()).toBe('Script looks syntactically OK.')
    await page.find('textarea').setValue('require "fileinto";\nif true {{ keep; }')
    expect(page.find('.sieve-problems').text()).toBe('Unbalanced braces: 2 opens vs 1 closes.')
    expect(page.find('.save-sieve').attributes('disabled')).toBeDefined()
  })

  it("keeps the edit and shows the compiler's message when the service refuses it", async () => {
    const compilerMessage = 'line 2: error: unknown command "fileinot"'
    const updateSieveScript = vi.fn(async () => Promise.reject(new ApiError(compilerMessage, 400)))
    const page = await open({ getSieveScript: vi.fn(async () => ({ script: '' })), updateSieveScript })
    const edited = 'require "fileinto";\nfileinot "X";'
    await page.find('textarea').setValue(edited)
    await page.find('.save-sieve').trigger('click')
    await flushPromises()
    expect(updateSieveScript).toHaveBeenCalledWith('mb', edited)
    expect(toasts()).toEqual([['error', 'Failed to save Sieve script', compilerMessage]])
    expect(text(page)).toBe(edited)
    expect(page.find('.last-saved').exists()).toBe(false)
  })

  it('records a save, tells its age, and Reset loads the active script again', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'Date'] })
    const getSieveScript = vi.fn(async () => ({ script: 'require "fileinto";' }))
    const page = await open({ getSieveScript, updateSieveScript: vi.fn(async () => ({ success: true })) })
    await page.find('textarea').setValue('require "fileinto";\nkeep;')
    await page.find('.save-sieve').trigger('click')
    await flushPromises()
    expect(page.find('.last-saved').text()).toBe('Last saved just now')
    vi.advanceTimersByTime(120_000)
    await flushPromises()
    expect(page.find('.last-saved').text()).toBe('Last saved 2 minutes ago')
    await page.find('.reset-sieve').trigger('click')
    await flushPromises()
    expect(text(page)).toBe('require "fileinto";')
    expect(toasts()).toEqual([
      ['success', 'Sieve script saved', 'Active on Stalwart'],
      ['success', 'Sieve reloaded', 'Reverted to the current active script'],
    ])
  })
})
