import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest'
import { ApiError } from '@/api/errors'
import type { SendResult } from '@/api/types'
import { createComposeRoot, type ComposeRootApi } from './composeRoot'
import type { ComposeSendEvent } from './composeContext'
import { createComposeStack, type ComposeStack } from './useComposeStack'
import { createUndoSendQueue, type UndoSendQueue } from './useUndoSendQueue'

function fakeApi() {
  return {
    sendEmail: vi.fn<ComposeRootApi['sendEmail']>(async () => ({ message: 'Email sent', submissionId: 'sub-1', undoSeconds: 10 })),
    saveDraft: vi.fn<ComposeRootApi['saveDraft']>(async () => ({ message: 'Draft saved', draftId: 'draft-2' })),
    deleteMessage: vi.fn<ComposeRootApi['deleteMessage']>(async () => ({ message: 'Deleted' })),
    cancelSubmission: vi.fn<ComposeRootApi['cancelSubmission']>(async () => ({ message: 'Submission cancelled' })),
    getMessage: vi.fn<ComposeRootApi['getMessage']>(async () => ({ message: {} })),
  }
}

let api: ReturnType<typeof fakeApi>
let stack: ComposeStack
let undo: UndoSendQueue
type ToastFn = (title: string, message?: string) => void
let toasts: { success: Mock<ToastFn>; error: Mock<ToastFn> }
let refresh: Mock<() => void>
let root: ReturnType<typeof createComposeRoot>

const SEND: ComposeSendEvent = {
  to: [{ email: 'ann@x.test', name: 'Ann "A" Lee\\' }, { email: 'bob@y.test' }],
  cc: [],
  bcc: [{ email: 'not an address' }],
  subject: 'Plan',
  body: '<p>Tom &amp; Jerry</p><p>line</p>',
  attachments: [{ blobId: 'b1', name: 'a.pdf', type: 'application/pdf', size: 10 }],
  identityId: 'id-1',
  draftId: 'draft-1',
}

beforeEach(() => {
  vi.useFakeTimers()
  localStorage.clear()
  api = fakeApi()
  stack = createComposeStack()
  undo = createUndoSendQueue()
  toasts = { success: vi.fn<ToastFn>(), error: vi.fn<ToastFn>() }
  refresh = vi.fn<() => void>()
  root = createComposeRoot({ api, stack, undo, toasts, refresh })
})

afterEach(() => {
  stack.dispose()
  vi.useRealTimers()
})

describe('immediate send', () => {
  it('sends the formatted request, notices, closes, deletes the draft and refreshes', async () => {
    const id = stack.open({ mailboxId: 'm1', from: 'me@x.test' })
    await root.send(id, { ...SEND, plainText: true })
    expect(api.sendEmail).toHaveBeenCalledWith('m1', {
      to: `"Ann 'A' Lee" <ann@x.test>, bob@y.test`,
      subject: 'Plan',
      text: 'Tom & Jerry\nline',
      identityId: 'id-1',
      attachments: SEND.attachments,
      cc: undefined,
      bcc: undefined,
      html: undefined,
      requestReadReceipt: undefined,
    })
    expect(undo.entries.value).toMatchObject([{ submissionId: 'sub-1', label: 'ann@x.test, bob@y.test', state: 'pending' }])
    expect(toasts.success).toHaveBeenCalledWith('Email sent', 'ann@x.test, bob@y.test')
    expect(stack.windows.value).toEqual([])
    expect(api.deleteMessage).toHaveBeenCalledWith('m1', 'draft-1', 'Drafts')
    expect(refresh).toHaveBeenCalledTimes(1)
  })

  it.each<[string, SendResult]>([
    ['a hold of 0', { message: 'ok', submissionId: 'sub-1', undoSeconds: 0 }],
    ['no submission id', { message: 'ok', undoSeconds: 10 }],
  ])('gives no undo notice for %s', async (_name, result) => {
    api.sendEmail.mockResolvedValueOnce(result)
    const id = stack.open({ mailboxId: 'm1' })
    await root.send(id, SEND)
    expect(undo.entries.value).toEqual([])
    expect(toasts.success).toHaveBeenCalledWith('Email sent', 'ann@x.test, bob@y.test')
  })

  it('raises the reset counter from absent on a failure and keeps the window and draft', async () => {
    api.sendEmail.mockRejectedValue(new ApiError('Quota exceeded', 429))
    const id = stack.open({ mailboxId: 'm1', initialSubject: 'Plan' })
    await root.send(id, SEND)
    expect(stack.find(id)?.context.sendResetNonce).toBe(1)
    await root.send(id, SEND)
    expect(stack.find(id)?.context.sendResetNonce).toBe(2)
    expect(toasts.error).toHaveBeenCalledWith('Send failed', 'Quota exceeded')
    expect(api.deleteMessage).not.toHaveBeenCalled()
  })

  it('reports a failed draft deletion after a send without reopening anything', async () => {
    api.deleteMessage.mockRejectedValue(new ApiError('Gone', 404))
    const id = stack.open({ mailboxId: 'm1' })
    await root.send(id, SEND)
    expect(toasts.error).toHaveBeenCalledWith('Delete draft failed', 'Gone')
    expect(stack.windows.value).toEqual([])
    expect(refresh).toHaveBeenCalled()
  })
})

describe('undo', () => {
  it('cancels within the hold and opens the message again, unsaved', async () => {
    const id = stack.open({ mailboxId: 'm1', from: 'me@x.test' })
    await root.send(id, SEND)
    const entry = undo.entries.value[0]!
    await root.cancelSend(entry)
    expect(api.cancelSubmission).toHaveBeenCalledWith('m1', 'sub-1')
    expect(undo.entries.value[0]!.state).toBe('canceled')
    expect(toasts.success).toHaveBeenLastCalledWith('Sending canceled', '')
    expect(stack.windows.value).toHaveLength(1)
    expect(stack.windows.value[0]!.context).toMatchObject({
      mailboxId: 'm1',
      from: 'me@x.test',
      initialTo: SEND.to,
      initialBcc: SEND.bcc,
      initialSubject: 'Plan',
      initialBody: SEND.body,
      identityId: 'id-1',
      initialAttachments: SEND.attachments,
      startsUnsaved: true,
    })
    expect(stack.windows.value[0]!.context.initialDraftId).toBeUndefined()
  })

  it('lets the reopened window edit the draft the service kept of the held message', async () => {
    api.cancelSubmission.mockResolvedValueOnce({ message: 'ok', draftId: 'kept-1' })
    const id = stack.open({ mailboxId: 'm1' })
    await root.send(id, SEND)
    await root.cancelSend(undo.entries.value[0]!)
    expect(stack.windows.value[0]!.context).toMatchObject({ initialDraftId: 'kept-1', startsUnsaved: true })
  })

  it('returns a failed undo to pending while the hold lasts, else to sent', async () => {
    api.cancelSubmission.mockRejectedValue(new Error('Too late'))
    const id = stack.open({ mailboxId: 'm1' })
    await root.send(id, SEND)
    await root.cancelSend(undo.entries.value[0]!)
    expect(undo.entries.value[0]!.state).toBe('pending')
    expect(toasts.error).toHaveBeenCalledWith('Undo failed', 'Too late')

    let reject: (error: Error) => void = () => undefined
    api.cancelSubmission.mockReturnValueOnce(new Promise((_, fail) => (reject = fail)))
    const running = root.cancelSend(undo.entries.value[0]!)
    expect(undo.entries.value[0]!.state).toBe('canceling')
    vi.advanceTimersByTime(12_000)
    expect(undo.entries.value[0]!.state).toBe('canceling')
    reject(new Error('Hold over'))
    await running
    expect(undo.entries.value[0]!.state).toBe('expired')
    expect(stack.windows.value).toEqual([])
  })
})

describe('drafts', () => {
  it('saves with the old draft id and takes the new id into the window', async () => {
    const id = stack.open({ mailboxId: 'm1', initialDraftId: 'draft-1' })
    await root.saveDraft(id, { to: [{ email: 'a@x.test' }], cc: [], bcc: [], subject: '', body: '<p>a&nbsp;b</p>', oldDraftId: 'draft-1' })
    expect(api.saveDraft).toHaveBeenCalledWith('m1', {
      to: 'a@x.test',
      cc: undefined,
      bcc: undefined,
      subject: '',
      html: '<p>a&nbsp;b</p>',
      text: 'a b',
      oldDraftId: 'draft-1',
    })
    expect(stack.find(id)?.context.initialDraftId).toBe('draft-2')
    expect(toasts.success).toHaveBeenCalledWith('Draft saved', 'Untitled')
    expect(refresh).toHaveBeenCalled()
  })

  it('changes nothing when the window closed before the save answered', async () => {
    let answer: (value: { message: string; draftId: string }) => void = () => undefined
    api.saveDraft.mockReturnValueOnce(new Promise((done) => (answer = done)))
    const id = stack.open({ mailboxId: 'm1' })
    const saving = root.saveDraft(id, { to: [], cc: [], bcc: [], subject: 'S', body: '' })
    stack.close(id)
    answer({ message: 'ok', draftId: 'late' })
    await saving
    expect(stack.windows.value).toEqual([])
    expect(toasts.success).not.toHaveBeenCalled()
    expect(refresh).not.toHaveBeenCalled()
  })

  it('brings an open minimised draft forward instead of opening it twice', async () => {
    const id = stack.open({ mailboxId: 'm1', initialDraftId: 'd7' })
    stack.minimize(id)
    await root.openDraft({ mailboxId: 'm1', from: 'me@x.test', signature: '', signatureMode: 'auto' }, { _id: 'd7' })
    expect(stack.windows.value).toHaveLength(1)
    expect(stack.find(id)?.minimized).toBe(false)
    expect(api.getMessage).not.toHaveBeenCalled()
  })

  it('opens a fetched draft with its recipients, subject and a text body kept as text', async () => {
    api.getMessage.mockResolvedValueOnce({
      message: {
        text: 'a <b> c\nsecond',
        subject: ' (No Subject) ',
        to: '[{"address":"ann@x.test","name":"Ann"}]',
        cc: 'b@x.test, c@x.test',
        bcc: [{ email: 'd@x.test' }],
      },
    })
    await root.openDraft({ mailboxId: 'm1', from: 'me@x.test', signature: '<p>sig</p>', signatureMode: 'auto' }, { _id: 'd8' })
    expect(api.getMessage).toHaveBeenCalledWith('m1', 'd8', 'Drafts')
    expect(stack.windows.value[0]!.context).toMatchObject({
      signatureMode: 'manual',
      initialDraftId: 'd8',
      initialSubject: '',
      initialBody: '<p>a &lt;b&gt; c</p><p>second</p>',
      initialTo: [{ email: 'ann@x.test', name: 'Ann' }],
      initialCc: ['b@x.test', 'c@x.test'],
      initialBcc: [{ email: 'd@x.test' }],
    })
  })

  it('reports a draft that cannot be fetched', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined)
    api.getMessage.mockRejectedValueOnce(new ApiError('Not found', 404))
    await root.openDraft({ mailboxId: 'm1', from: '', signature: '', signatureMode: '' }, { _id: 'd9' })
    expect(toasts.error).toHaveBeenCalledWith("Couldn't open draft", 'Not found')
    expect(stack.windows.value).toEqual([])
  })

  it('closes on discard and deletes the draft', async () => {
    const id = stack.open({ mailboxId: 'm1' })
    await root.discard(id, { draftId: 'd1' })
    expect(stack.windows.value).toEqual([])
    expect(api.deleteMessage).toHaveBeenCalledWith('m1', 'd1', 'Drafts')
    expect(refresh).toHaveBeenCalled()
  })
})

describe('a continued reply draft', () => {
  it('keeps answering in its conversation when sent or saved again', async () => {
    api.getMessage.mockResolvedValueOnce({
      message: { html: '<p>Half done</p>', subject: 'Re: Plan', inReplyTo: '<m3@x.test>', references: ['<m1@x.test>', '<m3@x.test>'] },
    })
    await root.openDraft({ mailboxId: 'm1', from: 'me@x.test', signature: '', signatureMode: 'manual' }, { _id: 'd5' })
    const id = stack.windows.value[0]!.id
    const threading = { inReplyTo: '<m3@x.test>', references: '<m1@x.test> <m3@x.test>' }
    expect(stack.find(id)?.context).toMatchObject(threading)

    await root.saveDraft(id, { to: [], cc: [], bcc: [], subject: 'Re: Plan', body: '<p>More</p>', oldDraftId: 'd5' })
    expect(api.saveDraft.mock.calls[0]![1]).toMatchObject(threading)
    await root.send(id, { ...SEND, draftId: 'draft-2' })
    expect(api.sendEmail.mock.calls[0]![1]).toMatchObject(threading)
    expect(undo.entries.value[0]?.restore).toMatchObject(threading)
  })
})
