import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { i18n } from '@/shell/i18n'
import UndoSendToast from './UndoSendToast.vue'
import { createUndoSendQueue } from './useUndoSendQueue'

beforeEach(() => vi.useFakeTimers({ now: 5_000_000 }))
afterEach(() => vi.useRealTimers())

describe('UndoSendToast', () => {
  it('shows pending notices newest first with a shrinking bar, then the sent text without Undo', async () => {
    const queue = createUndoSendQueue()
    queue.push({ mailboxId: 'm', submissionId: 'old', undoSeconds: 10, label: '' })
    queue.push({ mailboxId: 'm', submissionId: 'new', undoSeconds: 10, label: 'a@x.test, b@x.test' })
    const wrapper = mount(UndoSendToast, { props: { queue }, global: { plugins: [i18n] } })
    const texts = () => wrapper.findAll('.undo-send-text').map((node) => node.text())
    expect(texts()).toEqual(['Message sent to a@x.test, b@x.test.', 'Message sent.'])

    vi.advanceTimersByTime(2_500)
    await wrapper.vm.$nextTick()
    expect(wrapper.find('.undo-send-progress').attributes('style')).toContain('width: 75%')

    await wrapper.find('.undo-send-undo').trigger('click')
    expect(wrapper.emitted('undo')?.[0]?.[0]).toMatchObject({ submissionId: 'new' })

    vi.advanceTimersByTime(7_600)
    await wrapper.vm.$nextTick()
    expect(texts()).toEqual(['Message sent.', 'Message sent.'])
    expect(wrapper.find('.undo-send-undo').exists()).toBe(false)

    await wrapper.findAll('.undo-send-dismiss')[0]!.trigger('click')
    expect(queue.entries.value.map((entry) => entry.submissionId)).toEqual(['old'])
    wrapper.unmount()
  })
})
