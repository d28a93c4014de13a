// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { mount, type VueWrapper } from '@vue/test-utils'
import { mailApi } from '@/api/mailApiService'
import type { UploadResult } from '@/api/types'
import type { ReaderMessage } from '@/reader/readerTypes'
import { message, settle } from '@/reader/testing/readerFixtures'
import { i18n } from '@/shell/i18n'
import { useToasts } from '@/shell/useToasts'
import MailReplyInline from './MailReplyInline.vue'
import type { ReplyDraftRequest, ReplyRequest } from './replyTypes'

let wrapper: VueWrapper | undefined

// jsdom lays nothing out; the editor measures the selection when it takes the focus.
Range.prototype.getBoundingClientRect ??= () => new DOMRect()
Range.prototype.getClientRects ??= () => [] as unknown as DOMRectList

afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
  useToasts().clear()
  document.body.innerHTML = ''
})

function answered(overrides: Partial<ReaderMessage> = {}): ReaderMessage {
  return message('m1', {
    subject: 'Fwd: Plans',
    fromName: 'Ann <Boss>',
    messageId: '<m1@x.test>',
    inReplyTo: '<m0@x.test>',
    receivedAt: '2026-03-05T14:07:00Z',
    bodyHtml: '<p>Old <b>text</b></p>',
    ...overrides,
  })
}

function mountReply(props: Record<string, unknown> = {}) {
  wrapper = mount(MailReplyInline, {
    props: {
      message: answered(),
      currentMailbox: 'me@quorvel.test',
      mailboxId: 'mb1',
      replyMode: 'reply',
      initialRecipients: [{ email: 'ann@example.com', name: 'Ann' }],
      sendResetNonce: 0,
      ...props,
    },
    global: { plugins: [i18n] },
    attachTo: document.body,
  })
  return wrapper
}

function write(view: VueWrapper, text: string): void {
  const editor = view.findComponent({ name: 'RichTextEditor' })
  const quill = (editor.vm as unknown as { quill: () => { setText(text: string, source: string): void } }).quill()
  quill.setText(text, 'user')
}

function sentRequests(view: VueWrapper): ReplyRequest[] {
  return (view.emitted('send') ?? []).map((args) => args[0] as ReplyRequest)
}

describe('inline reply editor', () => {
  it('sends the new text with the quote it never showed, the default subject and the threading headers', async () => {
    const view = mountReply()
    await settle()
    write(view, 'New words')
    await nextTick()
    await view.find('.reply-send').trigger('click')

    const [request] = sentRequests(view)
    expect(request).toMatchObject({
      to: [{ email: 'ann@example.com', name: 'Ann' }],
      subject: 'Re: Plans',
      mode: 'reply',
      inReplyTo: '<m1@x.test>',
      references: '<m0@x.test> <m1@x.test>',
    })
    expect(request!.attachments).toBeUndefined()
    expect(request!.body).toMatch(/^<p>New words<\/p><br><div class="quorvel-quote"><p>On Mar 5 \d\d:07 [AP]M, Ann &lt;Boss&gt; wrote:<\/p>/)
    expect(request!.body).toContain('<blockquote style="margin:0 0 0 0.8ex;border-left:1px solid #ccc;padding-left:1ex;"><p>Old <b>text</b></p></blockquote></div>')
    expect(view.find('.reply-send').attributes('disabled')).toBeDefined()

    // A failed send raises the counter, which ends the sending state.
    await view.setProps({ sendResetNonce: 1 })
    expect(view.find('.reply-send').attributes('disabled')).toBeUndefined()
  })

  it('sends the edited quote cleaned again, and a typed subject', async () => {
    const view = mountReply({ message: answered({ bodyHtml: '<p style="color: red;">Old <b>text</b></p>' }) })
    await settle()
    await view.find('.reply-subject').setValue('  My own subject ')
    await view.find('.reply-show-quote').trigger('click')
    await nextTick()
    const area = view.find('.reply-quote-area').element as HTMLElement
    expect(area.innerHTML).toBe('<p style="color: red;">Old <b>text</b></p>')
    expect(view.find('.reply-load-images').exists()).toBe(false)
    area.innerHTML = '<p>Trimmed</p><img src="x" onerror="window.__hit = 1">'
    await view.find('.reply-send').trigger('click')
    const [request] = sentRequests(view)
    expect(request!.subject).toBe('My own subject')
    expect(request!.body).toContain('<blockquote style="margin:0 0 0 0.8ex;border-left:1px solid #ccc;padding-left:1ex;"><p>Trimmed</p><img src="x"></blockquote>')
  })

  it('shows a hostile quote without running it or loading its remote images until allowed', async () => {
    const view = mountReply({
      message: answered({
        bodyHtml:
          '<p onclick="window.__hit=1">Hi</p><img id="pixel" src="https://tracker.test/p.gif"><script>window.__hit=2</script>' +
          '<style>body{display:none}</style><svg onload="window.__hit=3"></svg>',
      }),
    })
    await settle()
    await view.find('.reply-show-quote').trigger('click')
    await nextTick()
    const area = view.find('.reply-quote-area').element as HTMLElement
    expect(area.innerHTML).not.toMatch(/onclick|<script|<style|<svg|\ssrc="https:/)
    expect(area.querySelector('img')?.getAttribute('data-blocked-src')).toBe('https://tracker.test/p.gif')

    await view.find('.reply-load-images').trigger('click')
    expect(area.querySelector('img')?.getAttribute('src')).toBe('https://tracker.test/p.gif')
    await view.find('.reply-send').trigger('click')
    expect(sentRequests(view)[0]!.body).toContain('<img id="pixel" src="https://tracker.test/p.gif">')
  })

  it('switches to forward from the mode menu, emptying the recipients', async () => {
    const view = mountReply()
    await view.find('.reply-mode-button').trigger('click')
    const forward = view.findAll('[role="menuitem"]').find((item) => item.text() === 'Forward')!
    await forward.trigger('click')
    expect(view.emitted('switch-mode')).toEqual([['forward']])
    expect(view.find('.reply-subject').attributes('placeholder')).toBe('Fwd: Plans')
    await view.find('.reply-send').trigger('click')
    expect(sentRequests(view)[0]!.to).toEqual([])

    // The controller answers with the recipients of the new mode.
    await view.setProps({ replyMode: 'reply', initialRecipients: [{ email: 'ann@example.com' }] })
    expect(view.findAll('.recipient-chip').map((chip) => chip.attributes('data-email'))).toEqual(['ann@example.com'])
  })

  it('keeps every draft save, without the quote', async () => {
    const view = mountReply()
    write(view, 'Draft words')
    await nextTick()
    await view.find('.reply-save-draft').trigger('click')
    expect(view.find('.reply-save-draft').text()).toBe('Saving...')
    await new Promise((done) => setTimeout(done, 850))
    expect(view.find('.reply-save-draft').text()).toBe('Save draft')
    expect(document.activeElement?.classList.contains('ql-editor')).toBe(true)
    await view.find('.reply-save-draft').trigger('click')
    const drafts = (view.emitted('save-draft') ?? []).map((args) => args[0] as ReplyDraftRequest)
    expect(drafts).toHaveLength(2)
    expect(drafts[0]).toEqual({
      to: [{ email: 'ann@example.com', name: 'Ann' }],
      subject: '',
      body: '<p>Draft words</p>',
      inReplyTo: '<m1@x.test>',
      references: '<m0@x.test> <m1@x.test>',
    })
  })

  it('holds Send while files upload and drops the result of a removed chip', async () => {
    const pending: Array<(result: UploadResult) => void> = []
    vi.spyOn(mailApi, 'uploadAttachment').mockImplementation(
      () => new Promise<UploadResult>((resolve) => pending.push(resolve)),
    )
    const view = mountReply()
    const input = view.find('input[type="file"]')
    Object.defineProperty(input.element, 'files', {
      configurable: true,
      value: [new File(['a'], 'first.exe'), new File(['bb'], 'second.txt', { type: 'text/plain' })],
    })
    await input.trigger('change')
    await settle()
    expect(view.findAll('.reply-attachment').map((chip) => chip.attributes('data-status'))).toEqual(['uploading'])
    expect(view.find('.reply-send').attributes('disabled')).toBeDefined()

    await view.find('.reply-attachment-remove').trigger('click')
    pending[0]!({ blobId: 'b1', type: 'application/octet-stream', size: 1 })
    await settle()
    pending[1]!({ blobId: 'b2', type: 'text/plain', size: 2 })
    await settle()
    expect(view.findAll('.reply-attachment').map((chip) => chip.text())).toEqual([expect.stringContaining('second.txt')])
    await view.find('.reply-send').trigger('click')
    expect(sentRequests(view)[0]!.attachments).toEqual([{ blobId: 'b2', name: 'second.txt', type: 'text/plain', size: 2 }])
  })

  it('refuses links that are not web, mail or phone addresses', async () => {
    const view = mountReply()
    vi.spyOn(window, 'prompt').mockReturnValue('javascript:alert(1)')
    await view.find('.reply-aid-insertLink').trigger('click')
    expect(useToasts().toasts.value.map((toast) => [toast.title, toast.message])).toContainEqual([
      'Insert link',
      'Only web, mail and phone links can be inserted',
    ])
    vi.spyOn(window, 'prompt').mockReturnValue('https://quorvel.test/a')
    await view.find('.reply-aid-insertLink').trigger('click')
    await nextTick()
    expect(view.find('.ql-editor a').attributes('href')).toBe('https://quorvel.test/a')
  })
})
