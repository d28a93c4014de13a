import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { defineComponent, h, nextTick, reactive, ref } from 'vue'
import { mount } from '@vue/test-utils'
import { i18n } from '@/shell/i18n'
import MailEmailView from './MailEmailView.vue'
import type { ReaderMessage } from './readerTypes'
import type { VueWrapper } from '@vue/test-utils'
import { useToasts } from '@/shell/useToasts'
import { LABEL_TOOLS } from './labelTools'
import { flushPromises } from '@vue/test-utils'
import { conversation, message, mountView, settle } from './testing/readerFixtures'

const api = vi.hoisted(() => ({
  getRawMessage: vi.fn(),
  sendMdn: vi.fn(),
  downloadAttachment: vi.fn(),
  getCalendars: vi.fn(),
  sendCalendarRsvp: vi.fn(),
  createCalendarEvent: vi.fn(),
}))
vi.mock('@/api/mailApiService', () => ({ mailApi: api }))
vi.mock('@/offline/useSyncEngine', () => ({ useSyncEngine: () => ({ downloadAttachment: vi.fn() }) }))

let wrapper: VueWrapper | null = null

beforeEach(() => {
  useToasts().clear()
  for (const fn of Object.values(api)) fn.mockReset()
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
})

function toasts() {
  return useToasts().toasts.value.map((toast) => ({ type: toast.type, title: toast.title, message: toast.message }))
}

function articles() {
  return wrapper!.findAll('.thread-message')
}

describe('conversation layout', () => {
  test('a long conversation shows the first, a counter and the last messages; the counter reveals the rest folded', async () => {
    const messages = conversation(12)
    wrapper = mountView({ threadMessages: messages })
    expect(articles().map((a) => a.attributes('data-message-id'))).toEqual(['m0', 'm9', 'm10', 'm11'])
    expect(wrapper.find('.hidden-counter').attributes('data-count')).toBe('8')
    expect(articles().map((a) => a.classes('is-folded'))).toEqual([true, true, true, false])

    await wrapper.find('.hidden-counter').trigger('click')
    expect(articles()).toHaveLength(12)
    expect(articles().filter((a) => a.classes('is-folded'))).toHaveLength(11)
    expect(wrapper.find('.hidden-counter').exists()).toBe(false)
  })

  test('folded messages unfold on click, unfolded ones fold from their header, the last never folds', async () => {
    const messages = conversation(3)
    messages[1]!.isRead = false
    wrapper = mountView({ threadMessages: messages })
    expect(articles().map((a) => a.classes('is-folded'))).toEqual([true, false, false])

    await articles()[0]!.find('.folded-preview').trigger('click')
    expect(articles()[0]!.classes('is-folded')).toBe(false)
    await articles()[1]!.find('.message-header').trigger('click')
    expect(articles()[1]!.classes('is-folded')).toBe(true)
    await articles()[2]!.find('.message-header').trigger('click')
    expect(articles()[2]!.classes('is-folded')).toBe(false)
  })

  test('heading: subject, count and folder chip', () => {
    wrapper = mountView({ threadMessages: conversation(2), threadSubject: 'Quarterly plan', currentFolder: 'junk' })
    expect(wrapper.find('.thread-subject').text()).toBe('Quarterly plan')
    expect(wrapper.find('.thread-count').text()).toBe('2 messages')
    expect(wrapper.find('.folder-chip').text()).toBe('Spam')
  })
})

describe('actions', () => {
  test('the read toggle marks every message and reports the value', async () => {
    // The mail screen hands its reactive state over; the toggle follows the flags it sets.
    const messages = reactive(conversation(2))
    wrapper = mountView({ threadMessages: messages })
    const toggle = wrapper.find('[data-action="toggle-read"]')
    expect(toggle.attributes('title')).toBe('Mark as unread')
    await toggle.trigger('click')
    expect(messages.map((m) => m.isRead)).toEqual([false, false])
    await toggle.trigger('click')
    expect(messages.map((m) => m.isRead)).toEqual([true, true])
    expect(wrapper.emitted('mark-read')).toEqual([[false], [true]])
  })

  test('the toolbar offers Restore in Trash and Archive elsewhere', async () => {
    wrapper = mountView({ threadMessages: conversation(1), currentFolder: 'trash' })
    expect(wrapper.find('[data-action="archive"]').exists()).toBe(false)
    await wrapper.find('[data-action="restore"]').trigger('click')
    await wrapper.find('[data-action="spam"]').trigger('click')
    await wrapper.find('[data-action="delete"]').trigger('click')
    expect(Object.keys(wrapper.emitted())).toEqual(expect.arrayContaining(['restore', 'spam', 'delete']))
  })

  test('the message menu marks one message as the list does, and closes on any outside click', async () => {
    const messages = conversation(2)
    wrapper = mountView({ threadMessages: messages })
    const last = articles()[1]!
    await last.find('.menu-toggle').trigger('click')
    await last.find('[data-entry="mark-unread"]').trigger('click')
    expect(messages[1]!.isRead).toBe(false)
    expect(wrapper.emitted('quick-action')).toEqual([['unread', 'm1']])
    expect(wrapper.find('.message-menu').exists()).toBe(false)

    await last.find('.menu-toggle').trigger('click')
    await last.find('[data-entry="mark-read"]').trigger('click')
    expect(wrapper.emitted('quick-action')?.[1]).toEqual(['read', 'm1'])

    await last.find('.menu-toggle').trigger('click')
    await settle()
    document.body.click()
    await settle()
    expect(wrapper.find('.message-menu').exists()).toBe(false)
  })

  test('the star flips before it is reported', async () => {
    const messages = conversation(1)
    wrapper = mountView({ threadMessages: messages })
    await wrapper.find('.star-toggle').trigger('click')
    expect(wrapper.emitted('star')?.[0]?.[0]).toMatchObject({ _id: 'm0', isStarred: true })
  })

  test('Show Original writes the source as text into a new window, or in place when none opens', async () => {
    const source = message('m0', { subject: '<b>Hi</b>', bodyHtml: '<script>window.__ran = 1</script><p>x</p>' })
    const doc = document.implementation.createHTMLDocument('')
    const fakeWindow = { document: doc, opener: window, close: vi.fn() }
    const open = vi.spyOn(window, 'open').mockReturnValueOnce(fakeWindow as unknown as Window).mockReturnValueOnce(null)
    wrapper = mountView({ threadMessages: [source] })

    const showOriginal = async () => {
      await wrapper!.find('.menu-toggle').trigger('click')
      await wrapper!.find('[data-entry="show-original"]').trigger('click')
    }
    // Without the service's source the summary stands in.
    api.getRawMessage.mockResolvedValue(null)
    await showOriginal()
    await flushPromises()
    expect(api.getRawMessage).toHaveBeenCalledWith('mb1', 'm0')
    expect(open).toHaveBeenCalledWith('', '_blank')
    expect(doc.title).toBe('Original: <b>Hi</b>')
    expect(doc.querySelectorAll('script, b')).toHaveLength(0)
    expect(doc.querySelector('pre')?.textContent).toContain('--- Body (HTML) ---\n<script>window.__ran = 1</script><p>x</p>')
    expect(fakeWindow.opener).toBeNull()

    // In place (the desktop window), with the source the service holds, as text.
    const raw = 'Received: from a\r\nSubject: <b>Hi</b>\r\nContent-Type: text/html\r\n\r\n<script>window.__ran = 1</script>'
    api.getRawMessage.mockResolvedValue(raw)
    await showOriginal()
    await flushPromises()
    const dialog = document.querySelector('.original-source')
    expect(dialog?.querySelector('pre')?.textContent).toBe(raw)
    expect(dialog?.querySelectorAll('b, script')).toHaveLength(0)
  })

  test('labels apply to the last message through the provided label tools', async () => {
    const store = { applyLabel: vi.fn().mockResolvedValue({ ok: true, error: null }), removeLabel: vi.fn().mockResolvedValue({ ok: true, error: null }) }
    const Picker = defineComponent({
      props: { open: Boolean, mailboxId: String, initialSlugs: Array },
      emits: ['apply', 'remove', 'close'],
      setup: (props, { emit }) => () =>
        h('div', { class: 'picker', 'data-initial': (props.initialSlugs as string[]).join(',') }, [
          h('button', { class: 'apply', onClick: () => emit('apply', ['work', 'later']) }),
          h('button', { class: 'remove', onClick: () => emit('remove', ['old']) }),
        ]),
    })
    const messages = [message('m0'), message('m1', { labelSlugs: ['old'] })]
    wrapper = mountView({ threadMessages: messages }, { [LABEL_TOOLS]: { picker: Picker, store: () => store } })
    await wrapper.find('[data-action="label"]').trigger('click')
    expect(wrapper.find('.picker').attributes('data-initial')).toBe('old')
    await wrapper.find('.picker .apply').trigger('click')
    await settle()
    await wrapper.find('.picker .remove').trigger('click')
    await settle()
    expect(store.applyLabel.mock.calls).toEqual([['m1', 'work'], ['m1', 'later']])
    expect(store.removeLabel.mock.calls).toEqual([['m1', 'old']])
    expect(messages[1]!.labelSlugs).toEqual(['work', 'later'])
    expect(toasts().map((toast) => toast.title)).toEqual(['Labels updated', 'Labels updated'])
  })

  test('says when the service refused a label, and leaves the message as it was', async () => {
    const store = {
      applyLabel: vi.fn().mockResolvedValue({ ok: false, error: 'Failed to apply label' }),
      removeLabel: vi.fn().mockResolvedValue({ ok: true, error: null }),
    }
    const Picker = defineComponent({
      emits: ['apply', 'remove', 'close'],
      setup: (_props, { emit }) => () => h('button', { class: 'apply', onClick: () => emit('apply', ['work']) }),
    })
    const messages = [message('m1')]
    wrapper = mountView({ threadMessages: messages }, { [LABEL_TOOLS]: { picker: Picker, store: () => store } })
    await wrapper.find('[data-action="label"]').trigger('click')
    await wrapper.find('.apply').trigger('click')
    await settle()
    expect(messages[0]!.labelSlugs ?? []).toEqual([])
    expect(toasts()).toEqual([{ type: 'error', title: "Couldn't update labels", message: 'Failed to apply label' }])
  })

  test.each([
    { layout: 'beside the list', besideList: true, back: false },
    { layout: 'in the list\'s place', besideList: false, back: true },
  ])('$layout the view offers Back and closes on Escape: $back', async ({ besideList, back }) => {
    wrapper = mountView({ threadMessages: conversation(1), besideList })
    expect(wrapper.find('[data-action="back"]').exists()).toBe(back)
    const escape = (target: EventTarget) =>
      target.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }))

    escape(document.body)
    escape(wrapper.find('.thread-subject').element)
    expect(wrapper.emitted('close') ?? []).toHaveLength(back ? 2 : 0)
    if (!back) return

    await wrapper.find('[data-action="back"]').trigger('click')
    expect(wrapper.emitted('close')).toHaveLength(3)
    // Escape belongs to a text field, to an open menu, and to whatever handled it already.
    const field = document.createElement('input')
    wrapper.find('.thread-subject').element.append(field)
    escape(field)
    await wrapper.find('.menu-toggle').trigger('click')
    escape(document.body)
    await wrapper.find('.menu-toggle').trigger('click')
    const handled = (event: Event) => event.preventDefault()
    document.addEventListener('keydown', handled)
    escape(document.body)
    document.removeEventListener('keydown', handled)
    expect(wrapper.emitted('close')).toHaveLength(3)
  })

  test('without label tools there is no Label button', () => {
    wrapper = mountView({ threadMessages: conversation(1) })
    expect(wrapper.find('[data-action="label"]').exists()).toBe(false)
  })

  test('the inline reply is brought into view once the mail screen has put it in place', async () => {
    vi.useFakeTimers()
    try {
      const scroll = vi.fn()
      Element.prototype.scrollIntoView = scroll
      const replying = ref<string | null>(null)
      // The mail screen renders its inline reply a little after it set the reply target.
      const Screen = defineComponent({
        setup: () => () =>
          h(MailEmailView, { threadMessages: conversation(2), mailboxId: 'mb1', replyingToMsgId: replying.value }, {
            reply: ({ message }: { message: ReaderMessage }) =>
              showEditor.value && message._id === replying.value ? h('form', { class: 'inline-reply' }) : null,
          }),
      })
      const showEditor = ref(false)
      wrapper = mount(Screen, { global: { plugins: [i18n] }, attachTo: document.body })
      replying.value = 'm1'
      await nextTick()
      vi.advanceTimersByTime(50 + 80)
      expect(scroll).not.toHaveBeenCalled()
      showEditor.value = true
      await nextTick()
      vi.advanceTimersByTime(80)
      expect(scroll).toHaveBeenCalledTimes(1)
      expect(scroll.mock.contexts[0]).toBe(wrapper.find('[data-reply-area="m1"]').element)
      expect(wrapper.findAll('.thread-message')[1]!.find('.reply-actions').exists()).toBe(false)
    } finally {
      vi.useRealTimers()
    }
  })
})

describe('remote images and read receipts', () => {
  test('"Load images" lifts the block for that message only', async () => {
    const messages = [
      message('m0', { bodyHtml: '<img src="https://t.example/a.png">', isRead: false }),
      message('m1', { bodyHtml: '<img src="http://t.example/b.png">' }),
    ]
    wrapper = mountView({ threadMessages: messages })
    expect(wrapper.findAll('[role="note"]').filter((n) => n.text().includes('External images'))).toHaveLength(2)
    await articles()[0]!.find('[role="note"] button').trigger('click')
    expect(articles()[0]!.text()).not.toContain('External images')
    expect(articles()[1]!.text()).toContain('External images')
  })

  test('a mailbox that always loads images shows no banner', () => {
    localStorage.setItem('webmail_user_settings_v2:mb-always', JSON.stringify({ imagesMode: 'always' }))
    wrapper = mountView({
      mailboxId: 'mb-always',
      threadMessages: [message('m0', { bodyHtml: '<img src="https://t.example/a.png">' })],
    })
    expect(wrapper.text()).not.toContain('External images')
  })

  test('a receipt is sent only on request, with the original message and subject', async () => {
    api.sendMdn.mockResolvedValueOnce({ message: 'Receipt sent' })
    const requester = message('m0', { headers: { 'DISPOSITION-NOTIFICATION-TO': 'ann@example.com' } })
    wrapper = mountView({ threadMessages: [requester] })
    expect(api.sendMdn).not.toHaveBeenCalled()
    await wrapper.findAll('button').find((b) => b.text() === 'Send receipt')!.trigger('click')
    await settle()
    expect(api.sendMdn).toHaveBeenCalledWith('mb1', {
      originalMessageId: '<m0@example.com>',
      dispositionNotificationTo: 'ann@example.com',
      originalSubject: 'Subject m0',
    })
    expect(toasts()).toEqual([{ type: 'success', title: 'Read receipt sent', message: undefined }])
    expect(wrapper.text()).not.toContain('asked to be notified')
  })

  test.each([
    ['the service fails', 'mb1', new Error('Failed to send read receipt'), 'Failed to send read receipt'],
    ['the failure has no text', 'mb1', new Error(''), 'Failed to send'],
    ['there is no mailbox', '', null, 'Missing mailbox context'],
  ])('a receipt that cannot go out when %s stays offered', async (_, mailboxId, failure, text) => {
    if (failure) api.sendMdn.mockRejectedValueOnce(failure)
    wrapper = mountView({ mailboxId, threadMessages: [message('m0', { dispositionNotificationTo: 'ann@example.com' })] })
    await wrapper.findAll('button').find((b) => b.text() === 'Send receipt')!.trigger('click')
    await settle()
    expect(toasts()).toEqual([{ type: 'error', title: 'Read receipt', message: text }])
    expect(wrapper.text()).toContain('asked to be notified')
  })
})
