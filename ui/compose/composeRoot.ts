/**
 * What the application root does on a compose window's behalf: the immediate
 * send with its undo notice, saving and discarding drafts, opening windows
 * for new messages and saved drafts, and cancelling a held send.
 */
import type { MailApiService } from '@/api/mailApiService'
import type { MessageSummary, Recipient } from '@/api/types'
import { readRecipientList } from '@/api/recipients'
import { errorText } from '@/mail/mailViewContext'
import type { ComposeOpener, ComposeRequest } from '@/mail/composeEntry'
import { parseAddresses } from './addressParser'
import type {
  ComposeContentEvent,
  ComposeContext,
  ComposeDiscardEvent,
  ComposeDraftEvent,
  ComposeSendEvent,
} from './composeContext'
import { formatRecipients, optionalRecipients, recipientAddresses } from './recipientFormat'
import { draftThreading } from './replyThreading'
import { htmlToText, textToHtml } from './textAlternative'
import type { ComposeStack } from './useComposeStack'
import type { UndoSendEntry, UndoSendQueue } from './useUndoSendQueue'

export type ComposeRootApi = Pick<
  MailApiService,
  'sendEmail' | 'saveDraft' | 'deleteMessage' | 'cancelSubmission' | 'getMessage'
>

export interface ComposeRootToasts {
  success(title: string, message?: string): unknown
  error(title: string, message?: string): unknown
}

export interface ComposeRootDeps {
  api: ComposeRootApi
  stack: ComposeStack
  undo: UndoSendQueue
  toasts: ComposeRootToasts
  refresh: () => void
}

const DRAFTS_FOLDER = 'Drafts'
const PLACEHOLDER_SUBJECTS = new Set(['(draft)', '(no subject)'])

function recordsOf(list: readonly Recipient[] | undefined): Recipient[] {
  return parseAddresses(list ?? [])
}

/** The subject a saved draft opens with: trimmed, without the lists' placeholders. */
export function draftSubject(subject: string | undefined): string {
  const trimmed = (subject ?? '').trim()
  return PLACEHOLDER_SUBJECTS.has(trimmed.toLowerCase()) ? '' : trimmed
}

/** A draft's recipients as compose input: records for address records, texts as they came. */
export function draftRecipients(value: unknown): Array<Recipient | string> {
  return readRecipientList(value).map((entry) => {
    if (typeof entry === 'string') return entry
    return entry.name ? { email: entry.email ?? '', name: entry.name } : { email: entry.email ?? '' }
  })
}

/** The threading headers a window carries, for its requests; none for a new message. */
function threadingOf(context: ComposeContext): { inReplyTo?: string; references?: string } {
  const threading: { inReplyTo?: string; references?: string } = {}
  if (context.inReplyTo) threading.inReplyTo = context.inReplyTo
  if (context.references) threading.references = context.references
  return threading
}

export function createComposeRoot(deps: ComposeRootDeps) {
  const { api, stack, undo, toasts, refresh } = deps

  async function send(id: number, event: ComposeSendEvent): Promise<void> {
    const context = stack.find(id)?.context
    const mailboxId = context?.mailboxId
    if (!context || !mailboxId) return
    const to = recordsOf(event.to)
    const cc = recordsOf(event.cc)
    const bcc = recordsOf(event.bcc)
    const request = {
      to: formatRecipients(to),
      cc: optionalRecipients(cc),
      bcc: optionalRecipients(bcc),
      subject: event.subject ?? '',
      html: event.plainText ? undefined : event.body,
      text: htmlToText(event.body),
      requestReadReceipt: event.requestReadReceipt,
      identityId: event.identityId,
      attachments: event.attachments,
      ...threadingOf(context),
    }
    let result
    try {
      result = await api.sendEmail(mailboxId, request)
    } catch (error) {
      // Only the window that failed leaves its sending state; it keeps its content.
      const current = stack.find(id)
      if (current) stack.updateContext(id, { sendResetNonce: (current.context.sendResetNonce ?? 0) + 1 })
      toasts.error('Send failed', errorText(error))
      return
    }

    const label = recipientAddresses(to)
    if (result.submissionId && result.undoSeconds) {
      undo.push({
        mailboxId,
        submissionId: result.submissionId,
        undoSeconds: result.undoSeconds,
        label,
        restore: restoredContext(context, event, { to, cc, bcc }),
      })
    }
    toasts.success('Email sent', label)
    stack.close(id)
    if (event.draftId) {
      try {
        await api.deleteMessage(mailboxId, event.draftId, DRAFTS_FOLDER)
      } catch (error) {
        toasts.error('Delete draft failed', errorText(error, ''))
      }
    }
    refresh()
  }

  /** The message as it was sent, to edit again if the send is cancelled. */
  function restoredContext(
    context: ComposeContext,
    event: ComposeSendEvent,
    recipients: { to: Recipient[]; cc: Recipient[]; bcc: Recipient[] },
  ): ComposeContext {
    const restored: ComposeContext = {
      mailboxId: context.mailboxId,
      signatureMode: 'manual',
      initialTo: recipients.to,
      initialCc: recipients.cc,
      initialBcc: recipients.bcc,
      initialSubject: event.subject ?? '',
      initialBody: event.body ?? '',
      startsUnsaved: true,
    }
    if (context.from) restored.from = context.from
    if (context.signature) restored.signature = context.signature
    const identityId = event.identityId ?? context.identityId
    if (identityId) restored.identityId = identityId
    if (event.attachments?.length) restored.initialAttachments = event.attachments.map((item) => ({ ...item }))
    Object.assign(restored, threadingOf(context))
    return restored
  }

  async function cancelSend(entry: UndoSendEntry): Promise<void> {
    if (entry.state !== 'pending') return
    undo.markCanceling(entry.submissionId)
    let result
    try {
      result = await api.cancelSubmission(entry.mailboxId, entry.submissionId)
    } catch (error) {
      undo.markCancelFailed(entry.submissionId)
      toasts.error('Undo failed', errorText(error))
      return
    }
    undo.markCanceled(entry.submissionId)
    toasts.success('Sending canceled', '')
    // The window and its draft are gone; bring the message back so it is not lost.
    // When the service kept the held message as a draft, the window edits that
    // draft, so saving replaces it and sending removes it.
    if (entry.restore) {
      stack.open(result.draftId ? { ...entry.restore, initialDraftId: result.draftId } : entry.restore)
    }
    refresh()
  }

  async function saveDraft(id: number, event: ComposeDraftEvent): Promise<void> {
    const context = stack.find(id)?.context
    const mailboxId = context?.mailboxId
    if (!context || !mailboxId) return
    const request = {
      to: optionalRecipients(recordsOf(event.to)),
      cc: optionalRecipients(recordsOf(event.cc)),
      bcc: optionalRecipients(recordsOf(event.bcc)),
      subject: event.subject ?? '',
      html: event.body ?? '',
      text: htmlToText(event.body),
      oldDraftId: event.oldDraftId || undefined,
      ...threadingOf(context),
    }
    let result
    try {
      result = await api.saveDraft(mailboxId, request)
    } catch (error) {
      if (stack.find(id)) toasts.error('Save draft failed', errorText(error, ''))
      return
    }
    // A window closed meanwhile has nothing left to update or report.
    if (!stack.find(id)) return
    if (result.draftId) stack.updateContext(id, { initialDraftId: result.draftId })
    toasts.success('Draft saved', event.subject?.trim() ? event.subject : 'Untitled')
    refresh()
  }

  async function discard(id: number, event: ComposeDiscardEvent): Promise<void> {
    const mailboxId = stack.find(id)?.context.mailboxId
    stack.close(id)
    if (!event?.draftId || !mailboxId) return
    try {
      await api.deleteMessage(mailboxId, event.draftId, DRAFTS_FOLDER)
      refresh()
    } catch (error) {
      toasts.error('Delete draft failed', errorText(error, ''))
    }
  }

  function contextUpdate(id: number, event: ComposeContentEvent): void {
    stack.updateContext(id, {
      initialTo: event.to,
      initialCc: event.cc,
      initialBcc: event.bcc,
      initialSubject: event.subject,
      initialBody: event.body,
    })
  }

  function sentExternally(id: number): void {
    stack.close(id)
    refresh()
  }

  function openNew(request: ComposeRequest): number {
    return stack.open({
      mailboxId: request.mailboxId,
      from: request.from,
      signature: request.signature,
      signatureMode: request.signatureMode || 'manual',
    })
  }

  async function openDraft(request: ComposeRequest, draft: Pick<MessageSummary, '_id'>): Promise<void> {
    const existing = stack.windows.value.find((record) => record.context.initialDraftId === draft._id)
    if (existing) {
      if (existing.minimized) stack.restore(existing.id)
      return
    }
    try {
      const { message } = await api.getMessage(request.mailboxId, draft._id, DRAFTS_FOLDER)
      // Opened twice while the first fetch ran: one window is enough.
      if (stack.windows.value.some((record) => record.context.initialDraftId === draft._id)) return
      stack.open({
        mailboxId: request.mailboxId,
        from: request.from,
        signature: request.signature,
        signatureMode: 'manual',
        initialDraftId: draft._id,
        // A text-only draft is text: escaped, its lines kept as paragraphs.
        initialBody: message.html || textToHtml(message.text),
        initialSubject: draftSubject(message.subject),
        initialTo: draftRecipients(message.to),
        initialCc: draftRecipients(message.cc),
        initialBcc: draftRecipients(message.bcc),
        ...draftThreading(message),
      })
    } catch (error) {
      console.error('Failed to open draft in compose:', error)
      toasts.error("Couldn't open draft", errorText(error))
    }
  }

  const opener: ComposeOpener = {
    openNew: (request) => void openNew(request),
    openDraft: (request, draft) => void openDraft(request, draft),
  }

  return { send, saveDraft, discard, contextUpdate, sentExternally, cancelSend, openNew, openDraft, opener }
}

export type ComposeRoot = ReturnType<typeof createComposeRoot>
