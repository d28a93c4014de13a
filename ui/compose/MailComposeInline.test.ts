// @vitest-environment jsdom
// jsdom, unlike happy-dom, runs the message sanitizer for real.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { nextTick } from 'vue'
import { i18n } from '@/shell/i18n'
import { mailApi } from '@/api/mailApiService'
import { useToasts } from '@/shell/useToasts'
import { useConfirmation } from '@/shell/useConfirmation'
import { useMailboxSettings } from '@/shell/useMailboxSettings'
import type { UploadResult } from '@/api/types'
import MailComposeInline from './MailComposeInline.vue'
import NoSubjectDialog from './NoSubjectDialog.vue'
import type { ComposeSendEvent } from './composeContext'
import { SIGNATURE_END, SIGNATURE_START } from './editor/signatureBlot'

type WindowProps = InstanceType<typeof MailComposeInline>['$props']
type Exposed = {
  applySignature(id: string): void
  saveConfidentialOptions(options: { expiryDays: number; passcodeEnabled: boolean; passcode: string }): void
}

// Each window builds a real editor; a busy machine needs time for that.
vi.setConfig({ testTimeout: 60000 })

const mounted: VueWrapper[] = []

function mountWindow(props: Partial<WindowProps> = {}) {
  const wrapper = mount(MailComposeInline, {
    props: { mailboxId: 'mb1', from: 'me@quorvel.test', ...props } as WindowProps,
    global: { plugins: [i18n] },
    attachTo: document.body,
  })
  mounted.push(wrapper)
  return wrapper
}

function toastsShown(): Array<[string, string | undefined]> {
  return useToasts().toasts.value.map((toast) => [toast.title, toast.message])
}

const sendButton = (wrapper: VueWrapper) => wrapper.get('.compose-send')
const saveButton = (wrapper: VueWrapper) => wrapper.get('.compose-save')

async function settle(): Promise<void> {
  await flushPromises()
  await nextTick()
}

async function typeSubject(wrapper: VueWrapper, text: string): Promise<void> {
  await wrapper.get('.compose-subject').setValue(text)
}

beforeAll(() => {
  // jsdom measures no ranges; the editor asks for one when it takes the focus.
  Range.prototype.getBoundingClientRect ??= () => new DOMRect()
  Range.prototype.getClientRects ??= () => [] as unknown as DOMRectList
})

beforeEach(() => {
  vi.spyOn(mailApi, 'getAiConfig').mockResolvedValue({ enabled: false })
  vi.spyOn(mailApi, 'getQuota').mockResolvedValue({ usedBytes: 0, limitBytes: 1, usedPercent: 0, planName: 'x' })
  vi.spyOn(mailApi, 'autocompleteContacts').mockResolvedValue({ contacts: [] } as never)
})

afterEach(() => {
  while (mounted.length > 0) mounted.pop()?.unmount()
  useToasts().clear()
  useConfirmation().clear()
  vi.useRealTimers()
})

describe('starting a window', () => {
  it('reads initial recipients leniently and shows Cc and Bcc only when given', async () => {
    const wrapper = mountWindow({
      initialTo: ['Ann <ann@x.test>', 'not an address', { email: 'bob@y.test', name: 'Bob' }],
      initialCc: ['cat@z.test'],
      initialSubject: 'Hello',
    })
    await settle()
    expect(wrapper.find('.compose-cc').exists()).toBe(true)
    expect(wrapper.find('.compose-bcc').exists()).toBe(false)
    expect(wrapper.get('.compose-title').text()).toBe('Hello')
    await sendButton(wrapper).trigger('click')
    await settle()
    const payload = wrapper.emitted('send')?.[0]?.[0] as ComposeSendEvent
    expect(payload.to).toEqual([
      { email: 'ann@x.test', name: 'Ann' },
      { email: 'bob@y.test', name: 'Bob' },
    ])
    expect(payload.cc).toEqual([{ email: 'cat@z.test' }])
  })

  it('adds the automatic signature without counting it as a change', async () => {
    const wrapper = mountWindow({ signature: '<p>-- Jane</p>', signatureMode: 'auto' })
    await settle()
    expect(wrapper.get('.ql-editor').text()).toContain('-- Jane')
    expect(saveButton(wrapper).attributes('disabled')).toBeDefined()
    const manual = mountWindow({ signature: '<p>-- Jane</p>', signatureMode: 'manual' })
    await settle()
    expect(manual.get('.ql-editor').text()).not.toContain('-- Jane')
  })

  it('restores a hostile body without running it and counts it as unchanged', async () => {
    const fired = vi.fn()
    ;(window as unknown as { __fired: () => void }).__fired = fired
    const wrapper = mountWindow({
      initialSubject: 'Restored',
      initialBody:
        '<p>Kept text</p><img src="x" onerror="window.__fired()"><p onclick="window.__fired()">Click</p>' +
        '<a href="javascript:window.__fired()">link</a><script>window.__fired()</script>',
    })
    await settle()
    await new Promise((resolve) => setTimeout(resolve, 20))
    const editorHtml = wrapper.get('.ql-editor').html()
    expect(fired).not.toHaveBeenCalled()
    expect(editorHtml).toContain('Kept text')
    expect(editorHtml).not.toMatch(/onerror|onclick|javascript:|<script/i)
    expect(saveButton(wrapper).attributes('disabled')).toBeDefined()
  })
})

describe('send guards', () => {
  it('asks about a blank or spaces-only subject; Edit subject stops, Send anyway sends that subject', async () => {
    for (const subject of ['', '   ']) {
      const wrapper = mountWindow({ initialTo: ['ann@x.test'], initialSubject: subject })
      await settle()
      await sendButton(wrapper).trigger('click')
      await settle()
      expect(wrapper.findComponent(NoSubjectDialog).text()).toContain('Send without a subject?')
      await wrapper.findComponent(NoSubjectDialog).get('.edit-subject').trigger('click')
      expect(wrapper.findComponent(NoSubjectDialog).exists()).toBe(false)
      expect(wrapper.emitted('send')).toBeUndefined()
      await sendButton(wrapper).trigger('click')
      await settle()
      await wrapper.findComponent(NoSubjectDialog).get('.send-anyway').trigger('click')
      await settle()
      expect((wrapper.emitted('send')?.[0]?.[0] as ComposeSendEvent).subject).toBe(subject)
    }
  })

  it('holds Send while a file uploads and refuses a failed attachment', async () => {
    let finish: (result: UploadResult) => void = () => {}
    let fail: (error: Error) => void = () => {}
    const upload = vi
      .spyOn(mailApi, 'uploadAttachment')
      .mockImplementationOnce(() => new Promise((resolve) => (finish = resolve)))
      .mockImplementationOnce(() => new Promise((_resolve, reject) => (fail = reject)))
    const wrapper = mountWindow({ initialTo: ['ann@x.test'], initialSubject: 'Files' })
    await settle()
    const input = wrapper.get('input[type=file]')
    const choose = async (name: string) => {
      Object.defineProperty(input.element, 'files', {
        configurable: true,
        value: [new File(['x'], name, { type: 'application/pdf' })],
      })
      await input.trigger('change')
      await settle()
    }
    await choose('a.pdf')
    expect(sendButton(wrapper).attributes('disabled')).toBeDefined()
    expect(sendButton(wrapper).attributes('title')).toBe('Waiting for attachment upload')
    finish({ blobId: 'b1', type: 'application/pdf', size: 1 })
    await settle()
    await choose('b.pdf')
    fail(new Error('File too large'))
    await settle()
    expect(upload).toHaveBeenCalledTimes(2)
    expect(sendButton(wrapper).attributes('title')).toBe('Send')
    await sendButton(wrapper).trigger('click')
    await settle()
    expect(wrapper.emitted('send')).toBeUndefined()
    expect(toastsShown()).toContainEqual(['Attach failed', 'Remove failed attachments before sending'])
    expect(wrapper.get('[data-status=error]').attributes('title')).toBe('File too large')
  })

  it('refuses a confidential send without To', async () => {
    const confidential = vi.spyOn(mailApi, 'sendConfidential')
    const wrapper = mountWindow({ initialCc: ['cat@z.test'], initialSubject: 'Secret' })
    await settle()
    ;(wrapper.vm as unknown as Exposed).saveConfidentialOptions({ expiryDays: 1, passcodeEnabled: true, passcode: 'pw' })
    await nextTick()
    expect(wrapper.get('.compose-confidential-banner').text()).toContain(
      'Confidential mode on. Expires in 1 day · passcode required',
    )
    await sendButton(wrapper).trigger('click')
    await settle()
    expect(confidential).not.toHaveBeenCalled()
    expect(toastsShown()).toEqual([['Confidential mode', 'Add at least one recipient']])
  })

  it('commits typed recipient text before sending, and stops on text that is no address', async () => {
    const wrapper = mountWindow({ initialSubject: 'Pasted' })
    await settle()
    await wrapper.get('.compose-to input').setValue('a@x.com, b@y.com')
    await sendButton(wrapper).trigger('click')
    await settle()
    expect((wrapper.emitted('send')?.[0]?.[0] as ComposeSendEvent).to.map((r) => r.email)).toEqual([
      'a@x.com',
      'b@y.com',
    ])

    const other = mountWindow({ initialTo: ['ann@x.test'], initialSubject: 'Typo' })
    await settle()
    await other.get('.compose-toggle-cc').trigger('click')
    await other.get('.compose-cc input').setValue('bob at example')
    await sendButton(other).trigger('click')
    await settle()
    expect(other.emitted('send')).toBeUndefined()
    expect(toastsShown()).toEqual([['Check recipients', '"bob at example" is not a valid address']])
  })
})

describe('immediate send', () => {
  it('hands the message to the root with only the options chosen', async () => {
    const wrapper = mountWindow({
      initialTo: ['ann@x.test'],
      initialSubject: 'Report',
      initialBody: '<p>Hello <strong>there</strong></p>',
      initialDraftId: 'd7',
      initialAttachments: [{ blobId: 'b9', name: 'r.pdf', type: 'application/pdf', size: 12 }],
    })
    await settle()
    await sendButton(wrapper).trigger('click')
    await settle()
    expect(wrapper.emitted('send')?.[0]?.[0]).toEqual({
      from: 'me@quorvel.test',
      to: [{ email: 'ann@x.test' }],
      cc: [],
      bcc: [],
      subject: 'Report',
      body: '<p>Hello <strong>there</strong></p>',
      attachments: [{ blobId: 'b9', name: 'r.pdf', type: 'application/pdf', size: 12 }],
      draftId: 'd7',
    })
    expect(sendButton(wrapper).text()).toBe('Sending…')

    const plain = mountWindow({ initialTo: ['ann@x.test'], initialSubject: 'Plain' })
    await settle()
    await plain.get('.compose-more').trigger('click')
    await plain.get('.option-read-receipt').trigger('click')
    await plain.get('.option-plain-text').trigger('click')
    await sendButton(plain).trigger('click')
    await settle()
    expect(plain.emitted('send')?.[0]?.[0]).toMatchObject({ requestReadReceipt: true, plainText: true })
  })

  it('ends sending on the first change of the reset counter, and after the watchdog', async () => {
    const wrapper = mountWindow({ initialTo: ['ann@x.test'], initialSubject: 'Retry' })
    await settle()
    vi.useFakeTimers()
    await sendButton(wrapper).trigger('click')
    await flushPromises()
    expect(sendButton(wrapper).attributes('disabled')).toBeDefined()
    await wrapper.setProps({ sendResetNonce: 1 })
    expect(sendButton(wrapper).attributes('disabled')).toBeUndefined()

    await sendButton(wrapper).trigger('click')
    await flushPromises()
    vi.advanceTimersByTime(29999)
    await nextTick()
    expect(sendButton(wrapper).attributes('disabled')).toBeDefined()
    vi.advanceTimersByTime(1)
    await nextTick()
    expect(sendButton(wrapper).attributes('disabled')).toBeUndefined()
  })
})

describe('daily send limit', () => {
  it.each([
    [100, 51, '51/100 sends today', false],
    [100, 50, '', false],
    [100, 100, 'Daily send limit reached (100/100)', true],
    [0, 0, 'Sending is disabled for this mailbox', true],
    [undefined, 80, '', false],
  ])('limit %s with %s sent', async (emailsPerDay, emailsSentToday, text, blocked) => {
    vi.spyOn(mailApi, 'getQuota').mockResolvedValue({
      usedBytes: 0,
      limitBytes: 1,
      usedPercent: 0,
      planName: 'x',
      ...(emailsPerDay === undefined ? {} : { emailsPerDay }),
      emailsSentToday,
    })
    const wrapper = mountWindow({ initialTo: ['ann@x.test'] })
    await settle()
    const footer = wrapper.find('.compose-send-limit')
    expect(footer.exists() ? footer.text() : '').toBe(text)
    expect(sendButton(wrapper).attributes('disabled') !== undefined).toBe(blocked)
  })
})

describe('drafts and discarding', () => {
  it('saves once per change and reports content for safekeeping 500 ms after the last change', async () => {
    const wrapper = mountWindow({ initialTo: ['ann@x.test'] })
    await settle()
    vi.useFakeTimers()
    expect(saveButton(wrapper).attributes('disabled')).toBeDefined()
    await typeSubject(wrapper, 'Plans')
    vi.advanceTimersByTime(499)
    expect(wrapper.emitted('context-update')).toBeUndefined()
    vi.advanceTimersByTime(1)
    expect(wrapper.emitted('context-update')?.[0]?.[0]).toMatchObject({ subject: 'Plans', to: [{ email: 'ann@x.test' }] })

    await saveButton(wrapper).trigger('click')
    await flushPromises()
    expect(wrapper.emitted('save-draft')).toEqual([
      [{ to: [{ email: 'ann@x.test' }], cc: [], bcc: [], subject: 'Plans', body: '' }],
    ])
    expect(saveButton(wrapper).text()).toBe('Saving…')
    vi.advanceTimersByTime(800)
    await nextTick()
    expect(saveButton(wrapper).text()).toBe('Save draft')
    expect(saveButton(wrapper).attributes('disabled')).toBeDefined()
    await wrapper.setProps({ initialDraftId: 'd1' })
    await typeSubject(wrapper, 'Plans 2')
    await saveButton(wrapper).trigger('click')
    await flushPromises()
    expect(wrapper.emitted('save-draft')?.[1]?.[0]).toMatchObject({ subject: 'Plans 2', oldDraftId: 'd1' })
    const events = wrapper.emitted()
    expect(events['context-update']).toHaveLength(1)
    await typeSubject(wrapper, 'Plans 3')
    wrapper.unmount()
    mounted.pop()
    vi.advanceTimersByTime(1000)
    expect(events['context-update']).toHaveLength(1)
  })

  it.each([
    [undefined, 'Discard draft?', 'Discard', 'Discard'],
    ['d5', 'Delete draft?', 'Delete draft', 'Delete draft'],
  ])('asks before discarding (draft id %s)', async (draftId, title, confirmText, tooltip) => {
    const wrapper = mountWindow({ initialSubject: 'Unsaved', ...(draftId ? { initialDraftId: draftId } : {}) })
    await settle()
    await typeSubject(wrapper, 'Changed')
    expect(wrapper.get('.compose-discard').attributes('title')).toBe(tooltip)
    await wrapper.get('.compose-discard').trigger('click')
    await settle()
    const [asked] = useConfirmation().confirmations.value
    expect(asked).toMatchObject({
      type: 'danger',
      title,
      message: 'This draft has unsaved changes. Discarding will throw them away.',
      confirmText,
      cancelText: 'Cancel',
    })
    asked?.resolve(true)
    await settle()
    expect(wrapper.emitted('discard')).toEqual([[draftId ? { draftId } : {}]])
  })

  it('discards an unchanged window without a draft at once', async () => {
    const wrapper = mountWindow()
    await settle()
    await wrapper.get('.compose-discard').trigger('click')
    await settle()
    expect(useConfirmation().confirmations.value).toHaveLength(0)
    expect(wrapper.emitted('discard')).toEqual([[{}]])
  })
})

describe('signatures', () => {
  it('replaces a picked signature, and "No signature" leaves the automatic one', async () => {
    useMailboxSettings('mb1').settings.value.signatures = [
      { id: 'a', name: 'A', html: '<p>Sig A</p>' },
      { id: 'b', name: 'B', html: '<p>Sig B</p>' },
    ]
    const wrapper = mountWindow({ signature: '<p>Auto sig</p>', signatureMode: 'auto' })
    await settle()
    const exposed = wrapper.vm as unknown as Exposed
    exposed.applySignature('a')
    exposed.applySignature('b')
    await nextTick()
    await wrapper.get('.compose-subject').setValue('x')
    await wrapper.get('.compose-to input').setValue('ann@x.test')
    await sendButton(wrapper).trigger('click')
    await settle()
    const body = (wrapper.emitted('send')?.[0]?.[0] as ComposeSendEvent).body
    expect(body).toBe(`<p>Auto sig</p><p><br></p>${SIGNATURE_START}<p>Sig B</p>${SIGNATURE_END}`)

    exposed.applySignature('')
    exposed.applySignature('missing')
    await nextTick()
    expect(wrapper.get('.ql-editor').text()).toBe('Auto sig')
  })
})

describe('a continued reply draft', () => {
  it('keeps its threading when it is scheduled', async () => {
    const scheduled = vi.spyOn(mailApi, 'sendScheduled').mockResolvedValue({})
    const wrapper = mount(MailComposeInline, {
      props: {
        mailboxId: 'mb1',
        from: 'me@quorvel.test',
        initialTo: ['ann@x.test'],
        initialSubject: 'Re: Plan',
        inReplyTo: '<m3@x.test>',
        references: '<m1@x.test> <m3@x.test>',
      } as WindowProps,
      slots: {
        'schedule-picker': `<template #schedule-picker="{ schedule }"><button class="pick" @click="schedule('2030-01-01T09:00:00.000Z')">Pick</button></template>`,
      },
      global: { plugins: [i18n] },
      attachTo: document.body,
    })
    mounted.push(wrapper)
    await settle()
    await wrapper.get('.compose-schedule').trigger('click')
    await wrapper.get('.pick').trigger('click')
    await settle()
    expect(scheduled).toHaveBeenCalledWith(
      'mb1',
      expect.objectContaining({ sendAt: '2030-01-01T09:00:00.000Z', inReplyTo: '<m3@x.test>', references: '<m1@x.test> <m3@x.test>' }),
    )
  })
})
