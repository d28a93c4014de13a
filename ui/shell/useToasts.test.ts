import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { i18n } from './i18n'
import ToastStack from './ToastStack.vue'
import { useToasts } from './useToasts'

const toasts = useToasts()

function byId(id: string) {
  return toasts.toasts.value.find((toast) => toast.id === id)
}

beforeEach(() => {
  vi.useFakeTimers()
  toasts.clear()
})
afterEach(() => vi.useRealTimers())

describe('useToasts', () => {
  it('builds the record with its defaults and a time-based id', () => {
    const id = toasts.showToast()
    expect(id).toMatch(/^\d{13}[0-9a-z]+$/)
    expect(byId(id)).toEqual({ id, type: 'info', title: '', duration: 5000, autoClose: true, visible: true })
    expect(toasts.showToast()).not.toBe(id)
  })

  it.each([
    ['success', () => toasts.success('Saved', 'All good'), 5000],
    ['error', () => toasts.error('Send failed', 'Please try again', 2000), 2000],
    ['successWithAction', () => toasts.successWithAction('Archived', { label: 'Undo', onClick: () => {} }), 7000],
  ] as const)('%s hides after its duration and is removed 300 ms later', (_kind, show, duration) => {
    const id = show()
    vi.advanceTimersByTime(duration - 1)
    expect(byId(id)?.visible).toBe(true)
    vi.advanceTimersByTime(1)
    expect(byId(id)?.visible).toBe(false)
    vi.advanceTimersByTime(299)
    expect(byId(id)).toBeDefined()
    vi.advanceTimersByTime(1)
    expect(byId(id)).toBeUndefined()
  })

  it.each([
    ['duration 0', () => toasts.showToast('info', 'Stays', undefined, 0)],
    ['autoClose off', () => toasts.showToast('warning', 'Stays', undefined, 1000, false)],
  ])('a toast with %s stays until closed', (_case, show) => {
    const id = show()
    vi.advanceTimersByTime(600_000)
    expect(byId(id)?.visible).toBe(true)
    toasts.dismissToast(id)
    vi.advanceTimersByTime(300)
    expect(byId(id)).toBeUndefined()
  })

  it('hides the toast before its action runs, waits for it and logs a failure', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {})
    let visibleWhenRun: boolean | undefined
    const failure = new Error('service gone')
    const id = toasts.successWithAction('Archived', {
      label: 'Undo',
      onClick: async () => {
        visibleWhenRun = byId(id)?.visible
        await Promise.resolve()
        throw failure
      },
    })
    await toasts.runToastAction(id)
    expect(visibleWhenRun).toBe(false)
    expect(logged).toHaveBeenCalledWith('toast action failed', failure)
    vi.advanceTimersByTime(300)
    expect(byId(id)).toBeUndefined()
  })
})

describe('ToastStack', () => {
  function mountStack() {
    return mount(ToastStack, { global: { plugins: [i18n] }, attachTo: document.body })
  }

  it('stacks visible toasts 80 px apart above the bottom position and gives errors the alert role', async () => {
    const wrapper = mountStack()
    toasts.success('One')
    toasts.error('Two', 'Broken')
    toasts.info('Three')
    await nextTick()
    const shown = wrapper.findAll('.toast')
    expect(shown.map((toast) => toast.attributes('style'))).toEqual([
      'bottom: 24px;',
      'bottom: 104px;',
      'bottom: 184px;',
    ])
    expect(shown.map((toast) => toast.attributes('role'))).toEqual(['status', 'alert', 'status'])
    expect(shown[1]?.text()).toContain('Broken')
    wrapper.unmount()
  })

  it('closes a toast from its close button and runs the action from its button', async () => {
    const onClick = vi.fn()
    const wrapper = mountStack()
    const closed = toasts.info('Closed by hand', undefined, 0)
    toasts.successWithAction('With undo', { label: 'Undo', onClick })
    await nextTick()
    expect(wrapper.find('.toast-close').attributes('aria-label')).toBe('Close')

    await wrapper.findAll('.toast-close')[0]?.trigger('click')
    expect(byId(closed)?.visible).toBe(false)
    await wrapper.find('.toast-action').trigger('click')
    expect(onClick).toHaveBeenCalledTimes(1)
    vi.advanceTimersByTime(300)
    expect(toasts.toasts.value).toEqual([])
    wrapper.unmount()
  })
})
