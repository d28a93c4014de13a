import { describe, expect, it, vi } from 'vitest'
import { nextTick, ref } from 'vue'
import type { DraftRequest, SendRequest } from '@/api/types'
import type { ReplyRequest } from '@/compose/replyTypes'
import type { ReaderMessage } from '@/reader/readerTypes'
import { useInlineReply } from './useInlineReply'

function reader(overrides: Partial<ReaderMessage> = {}): ReaderMessage {
  return {
    _id: 'm1',
    mailboxId: 'mb',
    folder: 'inbox',
    messageId: '<m1@x.test>',
    fromAddress: 'ann@x.test',
    fromName: 'Ann',
    toAddresses: ['me@quorvel.test', 'bob@x.test'],
    subject: 'Plans',
    preview: '',
    hasAttachments: false,
    attachmentCount: 0,
    sizeBytes: 0,
    labelSlugs: [],
    isRead: true,
    isStarred: false,
    isSpam: false,
    isDraft: false,
    inReplyTo: '',
    receivedAt: '2026-01-01T10:00:00Z',
    createdAt: '2026-01-01T10:00:00Z',
    ...overrides,
  }
}

function setup(options: { guard?: boolean; sendFails?: boolean } = {}) {
  const sent: SendRequest[] = []
  const drafts: DraftRequest[] = []
  const api = {
    sendEmail: vi.fn(async (_: string, request: SendRequest) => {
      sent.push(request)
      if (options.sendFails) throw new Error('Relay down')
      return { message: 'Email sent' }
    }),
    saveDraft: vi.fn(async (_: string, request: DraftRequest) => {
      drafts.push(request)
      return { message: 'Draft saved', draftId: `d${drafts.length}` }
    }),
  }
  const toasts = { success: vi.fn(), error: vi.fn() }
  const replyingTo = ref<string | null>(null)
  const conversation = ref<ReaderMessage[]>([reader()])
  const reply = useInlineReply({
    api,
    mailboxId: () => 'mb',
    ownAddress: () => 'Me@quorvel.test',
    replyAllGuard: () => options.guard ?? true,
    replyingTo,
    conversation: () => conversation.value,
    mark: (message) => (replyingTo.value = message._id),
    clearMark: () => (replyingTo.value = null),
    toasts,
    triggerRefresh: vi.fn(),
  })
  return { reply, api, sent, drafts, toasts, replyingTo, conversation }
}

function people(count: number) {
  return Array.from({ length: count }, (_, index) => ({ email: `p${index + 1}@x.test`, name: index === 0 ? 'First "One"' : '' }))
}

function request(count: number, overrides: Partial<ReplyRequest> = {}): ReplyRequest {
  return {
    to: people(count),
    subject: 'Re: Plans',
    body: '<p>Hi &amp; <b>bye</b></p><div class="quorvel-quote">old</div>',
    mode: 'replyall',
    inReplyTo: '<m1@x.test>',
    references: '<m0@x.test> <m1@x.test>',
    ...overrides,
  }
}

describe('inline reply controller', () => {
  it('works out recipients for the marked message and follows mode and Cc', async () => {
    const { reply, conversation } = setup()
    reply.open(conversation.value[0]!, 'replyall')
    expect(reply.recipients.value).toEqual([{ email: 'ann@x.test', name: 'Ann' }, { email: 'bob@x.test' }])
    conversation.value[0]!.ccAddresses = ['carol@x.test']
    await nextTick()
    expect(reply.recipients.value.map((recipient) => recipient.email)).toEqual(['ann@x.test', 'bob@x.test', 'carol@x.test'])
    reply.switchMode('forward')
    expect(reply.recipients.value).toEqual([])
    reply.switchMode('reply')
    expect(reply.recipients.value).toEqual([{ email: 'ann@x.test', name: 'Ann' }])
  })

  it('hides the editor while another conversation is open', () => {
    const { reply, conversation } = setup()
    reply.open(conversation.value[0]!, 'reply')
    expect(reply.message.value?._id).toBe('m1')
    conversation.value = [reader({ _id: 'other' })]
    expect(reply.message.value).toBeNull()
  })

  it('sends with formatted recipients, the text part and the threading headers, then closes', async () => {
    const { reply, sent, toasts, replyingTo, conversation } = setup()
    reply.open(conversation.value[0]!, 'reply')
    await reply.send(request(2, { mode: 'reply', attachments: [{ blobId: 'b1', name: 'a.pdf', type: 'application/pdf', size: 3 }] }))
    expect(sent).toEqual([
      {
        to: `"First 'One'" <p1@x.test>, p2@x.test`,
        subject: 'Re: Plans',
        html: '<p>Hi &amp; <b>bye</b></p><div class="quorvel-quote">old</div>',
        text: expect.stringContaining('Hi & bye'),
        inReplyTo: '<m1@x.test>',
        references: '<m0@x.test> <m1@x.test>',
        attachments: [{ blobId: 'b1', name: 'a.pdf', type: 'application/pdf', size: 3 }],
      },
    ])
    expect(toasts.success).toHaveBeenCalledWith('Reply sent')
    expect(replyingTo.value).toBeNull()
  })

  it('asks above five recipients of a reply all when the guard is on', async () => {
    const { reply, sent, conversation } = setup()
    reply.open(conversation.value[0]!, 'replyall')
    await reply.send(request(5))
    expect(sent).toHaveLength(1)
    expect(reply.guardOpen.value).toBe(false)

    await reply.send(request(6))
    expect(sent).toHaveLength(1)
    expect(reply.guardOpen.value).toBe(true)
    expect(reply.guardCount.value).toBe(6)
    await reply.guardReplyOnly()
    expect(reply.guardOpen.value).toBe(false)
    expect(sent[1]!.to).toBe(`"First 'One'" <p1@x.test>`)

    await reply.send(request(6))
    await reply.guardReplyAll()
    expect(sent[2]!.to.split(', ')).toHaveLength(6)
  })

  it('sends a large reply all at once with the guard off, and a large reply without asking', async () => {
    const off = setup({ guard: false })
    await off.reply.send(request(8))
    expect(off.sent).toHaveLength(1)
    const on = setup()
    await on.reply.send(request(8, { mode: 'reply' }))
    expect(on.sent).toHaveLength(1)
  })

  it('lets Send be pressed again after a cancelled guard or a failed send', async () => {
    const { reply, sent } = setup()
    await reply.send(request(6))
    reply.guardCancel()
    expect(sent).toHaveLength(0)
    expect(reply.sendResetCounter.value).toBe(1)

    const failing = setup({ sendFails: true })
    const spy = vi.spyOn(console, 'error').mockImplementation(() => undefined)
    failing.reply.open(failing.conversation.value[0]!, 'reply')
    await failing.reply.send(request(1, { mode: 'reply' }))
    expect(failing.reply.sendResetCounter.value).toBe(1)
    expect(failing.toasts.error).toHaveBeenCalledWith('Reply failed', 'Relay down')
    expect(spy).toHaveBeenCalledWith('Reply failed:', expect.any(Error))
    expect(failing.replyingTo.value).toBe('m1')
  })

  it('saves a new draft at every save, "(Draft)" without a subject and without empty fields', async () => {
    const { reply, drafts, toasts } = setup()
    await reply.saveDraft({ to: [], subject: ' ', body: '<p>new</p>' })
    await reply.saveDraft({ to: people(1), subject: 'Mine', body: '<p>new</p>', inReplyTo: '<m1@x.test>', references: '<m1@x.test>' })
    expect(drafts).toEqual([
      { subject: '(Draft)', html: '<p>new</p>', text: 'new' },
      { to: `"First 'One'" <p1@x.test>`, subject: 'Mine', html: '<p>new</p>', text: 'new', inReplyTo: '<m1@x.test>', references: '<m1@x.test>' },
    ])
    expect(toasts.success).toHaveBeenNthCalledWith(1, 'Draft saved', 'Untitled')
    expect(toasts.success).toHaveBeenNthCalledWith(2, 'Draft saved', 'Mine')
  })
})
