import { BaseApiService, buildQueryParams } from './baseApiService'
import { ApiError } from './errors'
import {
  confirmation,
  dataOrEmpty,
  expectData,
  expectSuccess,
  fail,
  failOrService,
  failWith,
  record,
} from './envelope'
import { offerDownload } from './offerDownload'
import { apiPath, id, mailboxPath } from './paths'
import {
  bearerHeaders,
  directFetch,
  filenameFromDisposition,
  readBodyWithProgress,
  uploadWithProgress,
} from './transfers'
import type {
  AddDelegateRequest,
  AiConfig,
  AiDraftReplyRequest,
  AiDraftReplyResult,
  AiTranslateRequest,
  AiTranslateResult,
  AiUsage,
  ApiEnvelope,
  BlockAnswer,
  BlocklistAnswer,
  BlockRequest,
  CalendarEventRequest,
  CalendarEventsAnswer,
  CalendarRsvp,
  CalendarsAnswer,
  Category,
  ChangeFeed,
  ConfidentialMessage,
  ConfidentialRequest,
  CancelResult,
  ConfirmationResult,
  ContactInput,
  ContactsAnswer,
  CreatedCalendarEvent,
  Delegate,
  DelegatedMailboxesAnswer,
  DownloadedFile,
  DraftRequest,
  DraftResult,
  FilterAnswer,
  FilterInput,
  FiltersAnswer,
  FoldersAnswer,
  ForwardingAnswer,
  ForwardingCodeRequest,
  ForwardingVerificationRequest,
  GetMessageOptions,
  IdentitiesAnswer,
  Identity,
  InviteCounts,
  LabelAnswer,
  LabelInput,
  LabelsAnswer,
  LoginResult,
  MailboxAnswer,
  MaskedAliasCreateAnswer,
  MaskedAliasesAnswer,
  MaskedAliasUpdate,
  MboxImportOptions,
  MboxImportResult,
  MdnReceipt,
  MessageDetailAnswer,
  MessagesAnswer,
  MessagesQuery,
  PushDevice,
  QueryRecord,
  Quota,
  ReadStatusResult,
  RemoteAccountInput,
  RemoteAccountsAnswer,
  ScheduledSendRequest,
  ScheduledSubmission,
  SearchAnswer,
  SearchRequest,
  SendRequest,
  SendResult,
  SieveScript,
  SnoozedList,
  Template,
  TemplatesAnswer,
  ThreadAnswer,
  TransferProgress,
  UploadResult,
  UserSettingsAnswer,
  VacationAnswer,
  VacationUpdate,
  WireMessageSummary,
} from './types'

/**
 * The catalogue of the mail service's operations, one method each. The
 * mailbox identifier comes first wherever the operation belongs to a mailbox.
 * Every identifier is written into the path as exactly one segment.
 */
export class MailApiService extends BaseApiService {
  private url(path: string): string {
    return `${this.http.baseUrl}${path}`
  }

  // -------------------------------------------------------------------------
  // Sign-in
  // -------------------------------------------------------------------------

  async loginMailbox(email: string, password: string): Promise<LoginResult> {
    const envelope = await this.post<LoginResult>('/api/mail/auth/login', { email, password })
    return expectData(envelope, fail('Invalid email or password'))
  }

  // -------------------------------------------------------------------------
  // Reading mail
  // -------------------------------------------------------------------------

  async getFolders(mailboxId: string): Promise<FoldersAnswer> {
    const envelope = await this.get<FoldersAnswer>(mailboxPath(mailboxId, 'folders'))
    return expectData(envelope, fail('Failed to load folders'))
  }

  async getMessages(mailboxId: string, query: MessagesQuery = {}): Promise<MessagesAnswer> {
    const envelope = await this.get<MessagesAnswer>(mailboxPath(mailboxId, 'messages') + buildQueryParams(query))
    return expectData(envelope, fail('Failed to load messages'))
  }

  async getMessage(
    mailboxId: string,
    messageId: string,
    folder?: string,
    subfolder?: string,
    options: GetMessageOptions = {},
  ): Promise<MessageDetailAnswer> {
    const query = buildQueryParams({ id: messageId, folder, subfolder, peek: options.peek ? '1' : undefined })
    const envelope = await this.get<MessageDetailAnswer>(mailboxPath(mailboxId, 'message') + query)
    return expectData(envelope, fail('Failed to load message'))
  }

  /** The full RFC 822 source, or null on any failure; never throws. */
  async getRawMessage(mailboxId: string, messageId: string): Promise<string | null> {
    try {
      const response = await fetch(this.url(mailboxPath(mailboxId, 'messages', id(messageId), 'raw')), {
        method: 'GET',
        headers: bearerHeaders(),
      })
      if (!response.ok) return null
      const source = await response.text()
      return source.trim() ? source : null
    } catch {
      return null
    }
  }

  async getChangesSince(mailboxId: string, since?: string | null): Promise<ChangeFeed> {
    const envelope = await this.get<ChangeFeed>(mailboxPath(mailboxId, 'changes') + buildQueryParams({ since }))
    return expectData(envelope, fail('Failed to load changes'))
  }

  async searchMessages(mailboxId: string, request: SearchRequest): Promise<SearchAnswer> {
    const envelope = await this.http.request<SearchAnswer>(mailboxPath(mailboxId, 'search'), {
      method: 'POST',
      body: request,
      readOnly: true,
    })
    return expectData(envelope, fail('Failed to search messages'))
  }

  async getQuota(mailboxId: string): Promise<Quota> {
    const envelope = await this.get<Quota>(mailboxPath(mailboxId, 'quota'))
    return expectData(envelope, fail('Failed to get quota'))
  }

  async listSubmissions(mailboxId: string): Promise<ScheduledSubmission[]> {
    const envelope = await this.get<ScheduledSubmission[]>(mailboxPath(mailboxId, 'submissions'))
    return expectData(envelope, fail('Failed to load submissions'))
  }

  async getThread(mailboxId: string, threadId: string): Promise<ThreadAnswer> {
    const envelope = await this.get<ThreadAnswer>(mailboxPath(mailboxId, 'threads', id(threadId)))
    return expectData(envelope, fail('Failed to load thread'))
  }

  async getMessageByRef(mailboxId: string, messageIdHeader: string): Promise<MessageDetailAnswer> {
    const query = buildQueryParams({ messageId: messageIdHeader })
    const envelope = await this.get<MessageDetailAnswer>(mailboxPath(mailboxId, 'message-by-ref') + query)
    return expectData(envelope, fail('Message not found'))
  }

  async listSnoozed(mailboxId: string): Promise<SnoozedList> {
    const envelope = await this.get<{ snoozed?: WireMessageSummary[]; messages?: WireMessageSummary[] }>(
      mailboxPath(mailboxId, 'snoozed'),
    )
    const data = expectData(envelope, fail('Failed to load snoozed messages'))
    const list = Array.isArray(data.snoozed) ? data.snoozed : Array.isArray(data.messages) ? data.messages : []
    return { messages: list }
  }

  // -------------------------------------------------------------------------
  // Changing messages
  // -------------------------------------------------------------------------

  async setReadStatus(mailboxId: string, messageId: string, read: boolean, folder?: string): Promise<ReadStatusResult> {
    const path = mailboxPath(mailboxId, 'messages', id(messageId), 'read')
    const envelope = await this.put<ReadStatusResult>(path, { read, folder })
    return dataOrEmpty(envelope, fail('Failed to update read status'))
  }

  async setStarred(mailboxId: string, messageId: string, starred: boolean): Promise<ConfirmationResult> {
    const envelope = await this.put(mailboxPath(mailboxId, 'messages', id(messageId), 'star'), { starred })
    return confirmation(envelope, starred ? 'Starred' : 'Unstarred', fail('Failed to update star'))
  }

  async setStarVariant(mailboxId: string, messageId: string, variant: string | null): Promise<ConfirmationResult> {
    const envelope = await this.put(mailboxPath(mailboxId, 'messages', id(messageId), 'star'), { variant })
    return confirmation(envelope, 'Star updated', fail('Failed to update star variant'))
  }

  async moveMessage(
    mailboxId: string,
    messageId: string,
    folder: string,
    sourceFolder?: string,
    subfolder?: string,
  ): Promise<ConfirmationResult> {
    const body: Record<string, string> = { folder }
    if (sourceFolder) body.sourceFolder = sourceFolder
    if (subfolder) body.subfolder = subfolder
    const envelope = await this.put(mailboxPath(mailboxId, 'messages', id(messageId), 'move'), body)
    return confirmation(envelope, 'Message moved', fail('Failed to move message'))
  }

  async deleteMessage(mailboxId: string, messageId: string, folder?: string): Promise<ConfirmationResult> {
    const path = mailboxPath(mailboxId, 'messages', id(messageId)) + buildQueryParams({ folder })
    const envelope = await this.delete(path)
    return confirmation(envelope, 'Message deleted', fail('Failed to delete message'))
  }

  async applyLabel(mailboxId: string, messageId: string, slug: string): Promise<ConfirmationResult> {
    const envelope = await this.post(mailboxPath(mailboxId, 'messages', id(messageId), 'labels'), { slug })
    return confirmation(envelope, 'Label applied', fail('Failed to apply label'))
  }

  async removeLabel(mailboxId: string, messageId: string, slug: string): Promise<ConfirmationResult> {
    const envelope = await this.delete(mailboxPath(mailboxId, 'messages', id(messageId), 'labels', id(slug)))
    return confirmation(envelope, 'Label removed', fail('Failed to remove label'))
  }

  async snoozeMessage(
    mailboxId: string,
    messageId: string,
    awakenAt: Date | string,
    folder?: string,
  ): Promise<ConfirmationResult> {
    const awakenAtIso = awakenAt instanceof Date ? awakenAt.toISOString() : awakenAt
    const path = mailboxPath(mailboxId, 'messages', id(messageId), 'snooze')
    const envelope = await this.post(path, { awakenAtIso, folder })
    return confirmation(envelope, 'Message snoozed', fail('Failed to snooze message'))
  }

  async unsnoozeMessage(mailboxId: string, messageId: string): Promise<ConfirmationResult> {
    const envelope = await this.post(mailboxPath(mailboxId, 'messages', id(messageId), 'unsnooze'), {})
    return confirmation(envelope, 'Message unsnoozed', fail('Failed to unsnooze message'))
  }

  // -------------------------------------------------------------------------
  // Writing and sending
  // -------------------------------------------------------------------------

  async saveDraft(mailboxId: string, draft: DraftRequest): Promise<DraftResult> {
    const envelope = await this.post<{ draftId?: string }>(mailboxPath(mailboxId, 'draft'), draft)
    const { message } = confirmation(envelope, 'Draft saved', fail('Failed to save draft'))
    return { message, draftId: record(envelope.data).draftId as string | undefined }
  }

  async sendEmail(mailboxId: string, request: SendRequest): Promise<SendResult> {
    const envelope = await this.post(mailboxPath(mailboxId, 'send'), request)
    const { message } = confirmation(envelope, 'Email sent', fail('Failed to send email'))
    const data = record(envelope.data)
    const hold = data.undoSeconds ?? data.holdForSeconds
    return {
      message,
      submissionId: data.submissionId as string | undefined,
      undoSeconds: typeof hold === 'number' ? hold : undefined,
    }
  }

  async sendScheduled(mailboxId: string, request: ScheduledSendRequest): Promise<Record<string, unknown>> {
    const envelope = await this.post<Record<string, unknown>>(mailboxPath(mailboxId, 'send-scheduled'), request)
    return expectData(envelope, fail('Failed to schedule send'))
  }

  async cancelSubmission(mailboxId: string, submissionId: string): Promise<CancelResult> {
    const envelope = await this.post(mailboxPath(mailboxId, 'submissions', id(submissionId), 'cancel'), {})
    const { message } = confirmation(envelope, 'Submission cancelled', fail('Failed to cancel submission'))
    const draftId = record(envelope.data).draftId
    return typeof draftId === 'string' && draftId ? { message, draftId } : { message }
  }

  async uploadAttachment(mailboxId: string, file: Blob, filename?: string): Promise<UploadResult> {
    const form = new FormData()
    const name = filename ?? (file instanceof File ? file.name : 'attachment')
    form.append('file', file, name)
    const envelope = await this.postForm<UploadResult>(mailboxPath(mailboxId, 'attachments'), form)
    return expectData(envelope, fail('Failed to upload attachment'))
  }

  async downloadAttachment(mailboxId: string, attachmentId: string, filename?: string): Promise<DownloadedFile> {
    const path =
      mailboxPath(mailboxId, 'attachments', id(attachmentId), 'download') + buildQueryParams({ name: filename })
    const response = await directFetch(this.url(path), { method: 'GET', headers: bearerHeaders() })
    if (!response.ok) throw new ApiError(`Download failed: ${response.status}`, response.status)
    return {
      blob: await response.blob(),
      contentType: response.headers.get('content-type') || 'application/octet-stream',
    }
  }

  // -------------------------------------------------------------------------
  // Folders on the server
  // -------------------------------------------------------------------------

  async createFolderOnServer(mailboxId: string, name: string): Promise<Record<string, unknown>> {
    const envelope = await this.post<Record<string, unknown>>(mailboxPath(mailboxId, 'folders'), { name })
    return expectData(envelope, fail('Failed to create folder'))
  }

  async renameFolderOnServer(mailboxId: string, folder: string, newName: string): Promise<ConfirmationResult> {
    const envelope = await this.put(mailboxPath(mailboxId, 'folders', id(folder)), { name: newName })
    return confirmation(envelope, 'Folder renamed', fail('Failed to rename folder'))
  }

  async deleteFolderOnServer(mailboxId: string, folder: string): Promise<ConfirmationResult> {
    const envelope = await this.delete(mailboxPath(mailboxId, 'folders', id(folder)))
    return confirmation(envelope, 'Folder deleted', fail('Failed to delete folder'))
  }

  // -------------------------------------------------------------------------
  // Settings and mailbox profile
  // -------------------------------------------------------------------------

  async getUserSettings(mailboxId: string): Promise<UserSettingsAnswer> {
    const envelope = await this.get<UserSettingsAnswer>(mailboxPath(mailboxId, 'settings'))
    return expectData(envelope, fail('Failed to load user settings'))
  }

  async updateUserSettings(mailboxId: string, changes: Record<string, unknown>): Promise<UserSettingsAnswer> {
    const envelope = await this.put<UserSettingsAnswer>(mailboxPath(mailboxId, 'settings'), changes)
    return expectData(envelope, fail('Failed to update user settings'))
  }

  async getMailbox(mailboxId: string): Promise<MailboxAnswer> {
    const envelope = await this.get<MailboxAnswer>(mailboxPath(mailboxId))
    return expectData(envelope, fail('Failed to get mailbox'))
  }

  async updateMailbox(mailboxId: string, changes: Record<string, unknown>): Promise<MailboxAnswer> {
    const envelope = await this.put<MailboxAnswer>(mailboxPath(mailboxId), changes)
    return expectData(envelope, fail('Failed to update mailbox'))
  }

  // -------------------------------------------------------------------------
  // Labels
  // -------------------------------------------------------------------------

  async getLabels(mailboxId: string): Promise<LabelsAnswer> {
    const envelope = await this.get<LabelsAnswer>(mailboxPath(mailboxId, 'labels'))
    return expectData(envelope, fail('Failed to load labels'))
  }

  async createLabel(mailboxId: string, label: LabelInput): Promise<LabelAnswer> {
    const envelope = await this.post<LabelAnswer>(mailboxPath(mailboxId, 'labels'), label)
    return expectData(envelope, fail('Failed to create label'))
  }

  async updateLabel(mailboxId: string, labelId: string, changes: LabelInput): Promise<LabelAnswer> {
    const envelope = await this.put<LabelAnswer>(mailboxPath(mailboxId, 'labels', id(labelId)), changes)
    return expectData(envelope, fail('Failed to update label'))
  }

  async deleteLabel(mailboxId: string, labelId: string): Promise<ConfirmationResult> {
    const envelope = await this.delete(mailboxPath(mailboxId, 'labels', id(labelId)))
    return confirmation(envelope, 'Label deleted', fail('Failed to delete label'))
  }

  // -------------------------------------------------------------------------
  // Sender identities and templates
  // -------------------------------------------------------------------------

  async getIdentities(mailboxId: string): Promise<IdentitiesAnswer> {
    const envelope = await this.get<IdentitiesAnswer>(mailboxPath(mailboxId, 'identities'))
    return expectData(envelope, fail('Failed to load identities'))
  }

  async createIdentity(mailboxId: string, identity: Partial<Identity>): Promise<Record<string, unknown>> {
    const envelope = await this.post<Record<string, unknown>>(mailboxPath(mailboxId, 'identities'), identity)
    return expectData(envelope, fail('Failed to create identity'))
  }

  async updateIdentity(
    mailboxId: string,
    identityId: string,
    changes: Partial<Identity>,
  ): Promise<Record<string, unknown>> {
    const path = mailboxPath(mailboxId, 'identities', id(identityId))
    const envelope = await this.put<Record<string, unknown>>(path, changes)
    return expectData(envelope, fail('Failed to update identity'))
  }

  async deleteIdentity(mailboxId: string, identityId: string): Promise<ConfirmationResult> {
    const envelope = await this.delete(mailboxPath(mailboxId, 'identities', id(identityId)))
    return confirmation(envelope, 'Identity deleted', fail('Failed to delete identity'))
  }

  async getTemplates(mailboxId: string): Promise<TemplatesAnswer> {
    const envelope = await this.get<TemplatesAnswer>(mailboxPath(mailboxId, 'templates'))
    return expectData(envelope, fail('Failed to load templates'))
  }

  async createTemplate(mailboxId: string, template: Partial<Template>): Promise<Record<string, unknown>> {
    const envelope = await this.post<Record<string, unknown>>(mailboxPath(mailboxId, 'templates'), template)
    return expectData(envelope, fail('Failed to create template'))
  }

  async updateTemplate(
    mailboxId: string,
    templateId: string,
    changes: Partial<Template>,
  ): Promise<Record<string, unknown>> {
    const path = mailboxPath(mailboxId, 'templates', id(templateId))
    const envelope = await this.put<Record<string, unknown>>(path, changes)
    return expectData(envelope, fail('Failed to update template'))
  }

  async deleteTemplate(mailboxId: string, templateId: string): Promise<ConfirmationResult> {
    const envelope = await this.delete(mailboxPath(mailboxId, 'templates', id(templateId)))
    return confirmation(envelope, 'Template deleted', fail('Failed to delete template'))
  }

  // -------------------------------------------------------------------------
  // Filters, filter script and block list
  // -------------------------------------------------------------------------

  async getFilters(mailboxId: string): Promise<FiltersAnswer> {
    const envelope = await this.get<FiltersAnswer>(mailboxPath(mailboxId, 'filters'))
    return expectData(envelope, fail('Failed to load filters'))
  }

  async createFilter(mailboxId: string, filter: FilterInput): Promise<FilterAnswer> {
    const envelope = await this.post<FilterAnswer>(mailboxPath(mailboxId, 'filters'), filter)
    return expectData(envelope, fail('Failed to create filter'))
  }

  /** The filter resource is addressed without its mailbox. */
  async updateFilter(
    _mailboxId: string,
    filterId: string,
    changes: Partial<FilterInput>,
  ): Promise<Record<string, unknown>> {
    const envelope = await this.put<Record<string, unknown>>(apiPath('/api/mail/filters', id(filterId)), changes)
    return expectData(envelope, fail('Failed to update filter'))
  }

  async deleteFilter(_mailboxId: string, filterId: string): Promise<ConfirmationResult> {
    const envelope = await this.delete(apiPath('/api/mail/filters', id(filterId)))
    return confirmation(envelope, 'Filter deleted', fail('Failed to delete filter'))
  }

  async importFilters(mailboxId: string, xml: string): Promise<Record<string, unknown>> {
    const envelope = await this.post<Record<string, unknown>>(mailboxPath(mailboxId, 'filters', 'import'), { xml })
    return expectData(envelope, fail('Failed to import filters'))
  }

  exportFiltersUrl(mailboxId: string): string {
    return this.url(mailboxPath(mailboxId, 'filters', 'export'))
  }

  async downloadFiltersExport(mailboxId: string): Promise<Blob> {
    const response = await directFetch(this.exportFiltersUrl(mailboxId), { method: 'GET', headers: bearerHeaders() })
    if (!response.ok) throw new ApiError(`Export failed: ${response.status}`, response.status)
    return response.blob()
  }

  async getSieveScript(mailboxId: string): Promise<SieveScript> {
    const envelope = await this.get<{ content?: unknown; script?: unknown }>(mailboxPath(mailboxId, 'sieve'))
    const data = expectData(envelope, fail('Failed to load sieve script'))
    // An empty `content` is the active script being empty, not a missing one.
    const script = typeof data.content === 'string' ? data.content : typeof data.script === 'string' ? data.script : ''
    return { script }
  }

  async updateSieveScript(mailboxId: string, script: string): Promise<ConfirmationResult> {
    const envelope = await this.put(mailboxPath(mailboxId, 'sieve'), { content: script })
    return confirmation(envelope, 'Sieve script updated', fail('Failed to update sieve script'))
  }

  async getBlocklist(mailboxId: string): Promise<BlocklistAnswer> {
    const envelope = await this.get<BlocklistAnswer>(mailboxPath(mailboxId, 'blocklist'))
    return expectData(envelope, fail('Failed to load blocklist'))
  }

  async createBlock(mailboxId: string, entry: BlockRequest): Promise<BlockAnswer> {
    const body = { blockType: entry.blockType, value: entry.value }
    const envelope = await this.post<BlockAnswer>(mailboxPath(mailboxId, 'blocklist'), body)
    return expectData(envelope, fail('Failed to block'))
  }

  /** The block entry is addressed without its mailbox. */
  async deleteBlock(_mailboxId: string, blockId: string): Promise<ConfirmationResult> {
    const envelope = await this.delete(apiPath('/api/mail/blocklist', id(blockId)))
    return confirmation(envelope, 'Unblocked', fail('Failed to unblock'))
  }

  // -------------------------------------------------------------------------
  // Forwarding, vacation and remote accounts
  // -------------------------------------------------------------------------

  async getForwarding(mailboxId: string): Promise<ForwardingAnswer> {
    const envelope = await this.get<ForwardingAnswer>(mailboxPath(mailboxId, 'forwarding'))
    return expectData(envelope, fail('Failed to load forwarding'))
  }

  async requestForwardingVerification(
    mailboxId: string,
    request: ForwardingVerificationRequest,
  ): Promise<Record<string, unknown>> {
    const body = { address: request.address, disposition: request.disposition }
    const envelope = await this.post<Record<string, unknown>>(mailboxPath(mailboxId, 'forwarding', 'request'), body)
    return expectData(envelope, failOrService('Failed to send verification code'))
  }

  async verifyForwardingCode(mailboxId: string, request: ForwardingCodeRequest): Promise<ForwardingAnswer> {
    const body = { address: request.address, code: request.code }
    const envelope = await this.post<ForwardingAnswer>(mailboxPath(mailboxId, 'forwarding', 'verify'), body)
    return expectData(envelope, failOrService('Failed to verify code'))
  }

  async disableForwarding(mailboxId: string): Promise<ConfirmationResult> {
    const envelope = await this.delete(mailboxPath(mailboxId, 'forwarding'))
    return confirmation(envelope, 'Forwarding disabled', failOrService('Failed to disable forwarding'))
  }

  async getVacation(mailboxId: string): Promise<VacationAnswer> {
    const envelope = await this.get<VacationAnswer>(mailboxPath(mailboxId, 'vacation'))
    return expectData(envelope, fail('Failed to load vacation settings'))
  }

  async updateVacation(mailboxId: string, vacation: VacationUpdate): Promise<VacationAnswer> {
    const envelope = await this.put<VacationAnswer>(mailboxPath(mailboxId, 'vacation'), vacation)
    return dataOrEmpty(envelope, failOrService('Failed to update vacation settings'))
  }

  async listRemoteAccounts(mailboxId: string): Promise<RemoteAccountsAnswer> {
    const envelope = await this.get<RemoteAccountsAnswer>(mailboxPath(mailboxId, 'remote-accounts'))
    return expectData(envelope, fail('Failed to load remote accounts'))
  }

  async createRemoteAccount(mailboxId: string, account: RemoteAccountInput): Promise<Record<string, unknown>> {
    const envelope = await this.post<Record<string, unknown>>(mailboxPath(mailboxId, 'remote-accounts'), account)
    return expectData(envelope, failOrService('Failed to create remote account'))
  }

  async updateRemoteAccount(
    mailboxId: string,
    accountId: string,
    changes: RemoteAccountInput,
  ): Promise<Record<string, unknown>> {
    // An empty password field means "unchanged", never "set to empty".
    const { password, ...rest } = changes
    const body: RemoteAccountInput = password ? { ...rest, password } : rest
    const path = mailboxPath(mailboxId, 'remote-accounts', id(accountId))
    const envelope = await this.put<Record<string, unknown>>(path, body)
    return expectData(envelope, failOrService('Failed to update remote account'))
  }

  async deleteRemoteAccount(mailboxId: string, accountId: string): Promise<ConfirmationResult> {
    const envelope = await this.delete(mailboxPath(mailboxId, 'remote-accounts', id(accountId)))
    return confirmation(envelope, 'Remote account deleted', failOrService('Failed to delete remote account'))
  }

  async pollRemoteAccountNow(mailboxId: string, accountId: string): Promise<Record<string, unknown>> {
    const path = mailboxPath(mailboxId, 'remote-accounts', id(accountId), 'poll')
    const envelope = await this.post<Record<string, unknown>>(path, {})
    return expectData(envelope, failOrService('Failed to poll remote account'))
  }

  // -------------------------------------------------------------------------
  // Masked aliases
  // -------------------------------------------------------------------------

  async listMaskedAliases(mailboxId: string): Promise<MaskedAliasesAnswer> {
    const envelope = await this.get<MaskedAliasesAnswer>(mailboxPath(mailboxId, 'masked-aliases'))
    return expectData(envelope, fail('Failed to load masked aliases'))
  }

  async createMaskedAlias(
    mailboxId: string,
    request: { label?: string } = { label: '' },
  ): Promise<MaskedAliasCreateAnswer> {
    const envelope = await this.post<MaskedAliasCreateAnswer>(mailboxPath(mailboxId, 'masked-aliases'), request)
    return expectData(envelope, fail('Failed to create masked alias'))
  }

  async updateMaskedAlias(
    mailboxId: string,
    aliasId: string,
    changes: MaskedAliasUpdate,
  ): Promise<Record<string, unknown>> {
    const path = mailboxPath(mailboxId, 'masked-aliases', id(aliasId))
    const envelope = await this.put<Record<string, unknown>>(path, changes)
    return expectData(envelope, fail('Failed to update masked alias'))
  }

  async deleteMaskedAlias(mailboxId: string, aliasId: string): Promise<ConfirmationResult> {
    const envelope = await this.delete(mailboxPath(mailboxId, 'masked-aliases', id(aliasId)))
    return confirmation(envelope, 'Masked alias deleted', fail('Failed to delete masked alias'))
  }

  // -------------------------------------------------------------------------
  // Contacts
  // -------------------------------------------------------------------------

  async getContacts(mailboxId: string, query: QueryRecord = {}): Promise<ContactsAnswer> {
    const envelope = await this.get<ContactsAnswer>(mailboxPath(mailboxId, 'contacts') + buildQueryParams(query))
    return expectData(envelope, fail('Failed to load contacts'))
  }

  async createContact(mailboxId: string, contact: ContactInput): Promise<Record<string, unknown>> {
    const envelope = await this.post<Record<string, unknown>>(mailboxPath(mailboxId, 'contacts'), contact)
    return expectData(envelope, fail('Failed to create contact'))
  }

  /** The contact resource is addressed without its mailbox. */
  async updateContact(_mailboxId: string, contactId: string, contact: ContactInput): Promise<Record<string, unknown>> {
    const envelope = await this.put<Record<string, unknown>>(apiPath('/api/mail/contacts', id(contactId)), contact)
    return expectData(envelope, fail('Failed to update contact'))
  }

  async deleteContact(_mailboxId: string, contactId: string): Promise<ConfirmationResult> {
    const envelope = await this.delete(apiPath('/api/mail/contacts', id(contactId)))
    return confirmation(envelope, 'Contact deleted', fail('Failed to delete contact'))
  }

  async autocompleteContacts(mailboxId: string, text: string, limit = 10): Promise<ContactsAnswer> {
    const query = buildQueryParams({ q: text, limit })
    const envelope = await this.get<ContactsAnswer>(mailboxPath(mailboxId, 'contacts', 'autocomplete') + query)
    return expectData(envelope, fail('Failed to autocomplete contacts'))
  }

  // -------------------------------------------------------------------------
  // Calendars
  // -------------------------------------------------------------------------

  async getCalendars(mailboxId: string): Promise<CalendarsAnswer> {
    const envelope = await this.get<CalendarsAnswer>(mailboxPath(mailboxId, 'calendars'))
    return expectData(envelope, fail('Failed to load calendars'))
  }

  async getCalendarEvents(
    mailboxId: string,
    calendarId: string,
    rangeStart: string,
    rangeEnd: string,
  ): Promise<CalendarEventsAnswer> {
    const path =
      mailboxPath(mailboxId, 'calendars', id(calendarId), 'events') + buildQueryParams({ rangeStart, rangeEnd })
    const envelope = await this.get<CalendarEventsAnswer>(path)
    return expectData(envelope, fail('Failed to load calendar events'))
  }

  async createCalendarEvent(
    mailboxId: string,
    calendarId: string,
    event: CalendarEventRequest,
  ): Promise<CreatedCalendarEvent> {
    const path = mailboxPath(mailboxId, 'calendars', id(calendarId), 'events')
    const envelope = await this.post<{ event?: CreatedCalendarEvent; invites?: InviteCounts }>(path, event)
    const rule = failOrService('Failed to create event')
    const data = expectData(envelope, rule)
    if (!data.event) failWith(envelope, rule)
    return { ...data.event, invites: data.invites }
  }

  async updateCalendarEvent(
    mailboxId: string,
    calendarId: string,
    eventId: string,
    changes: CalendarEventRequest,
  ): Promise<ConfirmationResult> {
    const path = mailboxPath(mailboxId, 'calendars', id(calendarId), 'events', id(eventId))
    const envelope = await this.patch(path, changes)
    return confirmation(envelope, 'Event updated', failOrService('Failed to update event'))
  }

  async deleteCalendarEvent(mailboxId: string, calendarId: string, eventId: string): Promise<ConfirmationResult> {
    const envelope = await this.delete(mailboxPath(mailboxId, 'calendars', id(calendarId), 'events', id(eventId)))
    return confirmation(envelope, 'Event deleted', failOrService('Failed to delete event'))
  }

  async sendCalendarRsvp(mailboxId: string, reply: CalendarRsvp): Promise<ConfirmationResult> {
    const envelope = await this.post(mailboxPath(mailboxId, 'calendar-rsvp'), reply)
    return confirmation(envelope, 'RSVP sent', failOrService('Failed to send RSVP'))
  }

  // -------------------------------------------------------------------------
  // Delegates
  // -------------------------------------------------------------------------

  async listDelegates(mailboxId: string): Promise<Delegate[]> {
    const envelope = await this.get<Delegate[]>(mailboxPath(mailboxId, 'delegates'))
    return expectData(envelope, fail('Failed to load delegates'))
  }

  async addDelegate(mailboxId: string, request: AddDelegateRequest): Promise<Record<string, unknown>> {
    const body = { delegateEmail: request.delegateEmail, permissions: request.permissions }
    const envelope = await this.post<Record<string, unknown>>(mailboxPath(mailboxId, 'delegates'), body)
    return expectData(envelope, fail('Failed to add delegate'))
  }

  async revokeDelegate(delegateId: string): Promise<Record<string, unknown>> {
    const envelope = await this.post<Record<string, unknown>>(apiPath('/api/mail/delegates', id(delegateId), 'revoke'))
    return expectData(envelope, fail('Failed to revoke delegate'))
  }

  async acceptDelegation(delegateId: string): Promise<Record<string, unknown>> {
    const envelope = await this.post<Record<string, unknown>>(apiPath('/api/mail/delegates', id(delegateId), 'accept'))
    return expectData(envelope, fail('Failed to accept delegation'))
  }

  async getDelegatedMailboxes(): Promise<DelegatedMailboxesAnswer> {
    const envelope = await this.get<DelegatedMailboxesAnswer>('/api/mail/me/delegated-mailboxes')
    return expectData(envelope, fail('Failed to load delegated mailboxes'))
  }

  // -------------------------------------------------------------------------
  // Confidential messages and read receipts
  // -------------------------------------------------------------------------

  async sendConfidential(mailboxId: string, message: ConfidentialRequest): Promise<Record<string, unknown>> {
    const { passcode, ...rest } = message
    const body: ConfidentialRequest = passcode ? { ...rest, passcode } : rest
    const envelope = await this.post<Record<string, unknown>>(mailboxPath(mailboxId, 'confidential'), body)
    return expectData(envelope, fail('Failed to send confidential message'))
  }

  /** Public: sends no credentials; failures carry the status and the whole answer. */
  async getConfidential(token: string, passcode?: string | null): Promise<ConfidentialMessage> {
    const path = apiPath('/api/mail/confidential', id(token)) + buildQueryParams({ passcode })
    const response = await directFetch(this.url(path), {
      method: 'GET',
      headers: { 'Content-Type': 'application/json' },
    })
    let answer: ApiEnvelope<ConfidentialMessage> = {}
    try {
      const parsed: unknown = JSON.parse(await response.text())
      answer = record(parsed) as ApiEnvelope<ConfidentialMessage>
    } catch {
      answer = {}
    }
    if (response.ok && answer.success === true && answer.data) return answer.data
    const message =
      typeof answer.message === 'string' && answer.message ? answer.message : 'Failed to load confidential message'
    throw new ApiError(message, response.status, answer.data, answer)
  }

  async listConfidential(mailboxId: string): Promise<unknown> {
    const envelope = await this.get(mailboxPath(mailboxId, 'confidential'))
    return expectData(envelope, fail('Failed to load confidential messages'))
  }

  async revokeConfidential(_mailboxId: string, token: string): Promise<ConfirmationResult> {
    const envelope = await this.post(apiPath('/api/mail/confidential', id(token), 'revoke'), {})
    return confirmation(envelope, 'Revoked', fail('Failed to revoke confidential message'))
  }

  async sendMdn(mailboxId: string, receipt: MdnReceipt): Promise<ConfirmationResult> {
    const body = {
      originalMessageId: receipt.originalMessageId,
      dispositionNotificationTo: receipt.dispositionNotificationTo,
      originalSubject: receipt.originalSubject,
    }
    const envelope = await this.post(mailboxPath(mailboxId, 'mdn', 'send'), body)
    return confirmation(envelope, 'Receipt sent', fail('Failed to send read receipt'))
  }

  async listMdnReceived(mailboxId: string): Promise<unknown> {
    const envelope = await this.get(mailboxPath(mailboxId, 'mdn', 'received'))
    return expectData(envelope, fail('Failed to load received MDNs'))
  }

  // -------------------------------------------------------------------------
  // AI assistance
  // -------------------------------------------------------------------------

  async getAiConfig(): Promise<AiConfig> {
    const envelope = await this.get<AiConfig>('/api/mail/ai/config')
    return expectData(envelope, fail('Failed to load AI config'))
  }

  async getAiUsage(): Promise<AiUsage> {
    const envelope = await this.get<AiUsage>('/api/mail/ai/usage')
    return expectData(envelope, fail('Failed to load AI usage'))
  }

  async aiDraftReply(mailboxId: string, request: AiDraftReplyRequest): Promise<AiDraftReplyResult> {
    const envelope = await this.post<AiDraftReplyResult>(mailboxPath(mailboxId, 'ai', 'draft-reply'), request)
    return expectData(envelope, fail('Failed to generate AI draft'))
  }

  async aiTranslate(mailboxId: string, request: AiTranslateRequest): Promise<AiTranslateResult> {
    const envelope = await this.post<AiTranslateResult>(mailboxPath(mailboxId, 'ai', 'translate'), request)
    return expectData(envelope, fail('Failed to translate'))
  }

  async aiDetectLanguage(mailboxId: string, request: Record<string, unknown>): Promise<Record<string, unknown>> {
    const path = mailboxPath(mailboxId, 'ai', 'detect-language')
    const envelope = await this.post<Record<string, unknown>>(path, request)
    return expectData(envelope, fail('Failed to detect language'))
  }

  async aiSummarize(mailboxId: string, request: Record<string, unknown>): Promise<Record<string, unknown>> {
    const envelope = await this.post<Record<string, unknown>>(mailboxPath(mailboxId, 'ai', 'summarize'), request)
    return expectData(envelope, fail('Failed to summarize'))
  }

  async aiAdjustTone(mailboxId: string, request: Record<string, unknown>): Promise<Record<string, unknown>> {
    const envelope = await this.post<Record<string, unknown>>(mailboxPath(mailboxId, 'ai', 'adjust-tone'), request)
    return expectData(envelope, fail('Failed to adjust tone'))
  }

  // -------------------------------------------------------------------------
  // Push devices
  // -------------------------------------------------------------------------

  async registerPushDevice(mailboxId: string, device: PushDevice): Promise<void> {
    const body = { token: device.token, platform: device.platform, appVersion: device.appVersion }
    const envelope = await this.post(mailboxPath(mailboxId, 'push-devices'), body)
    expectSuccess(envelope, fail('Failed to register push device'))
  }

  async unregisterPushDevice(mailboxId: string, deviceToken: string): Promise<void> {
    const envelope = await this.delete(mailboxPath(mailboxId, 'push-devices', id(deviceToken)))
    expectSuccess(envelope, fail('Failed to unregister push device'))
  }

  // -------------------------------------------------------------------------
  // Mbox import and export
  // -------------------------------------------------------------------------

  uploadMboxImport(
    mailboxId: string,
    file: File,
    folder: string,
    onProgress?: TransferProgress,
    options: MboxImportOptions = {},
  ): Promise<MboxImportResult> {
    const url = this.url(mailboxPath(mailboxId, 'import-mbox'))
    const form = new FormData()
    form.append('file', file, file.name)
    form.append('folder', folder)
    form.append('dedup', options.dedup === false ? '0' : '1')
    return uploadWithProgress<MboxImportResult>(url, form, file.size, onProgress)
  }

  async downloadMboxExport(mailboxId: string, folder: string, onProgress?: TransferProgress): Promise<void> {
    const url = this.url(mailboxPath(mailboxId, 'export-mbox') + buildQueryParams({ folder }))
    const response = await directFetch(url, { method: 'GET', headers: bearerHeaders() })
    if (!response.ok) throw new ApiError(`Export failed: ${response.status}`, response.status)
    const filename = filenameFromDisposition(response.headers.get('content-disposition')) ?? `${folder}.mbox`
    const blob = await readBodyWithProgress(response, 'application/mbox', onProgress)
    offerDownload(blob, filename)
  }

  // -------------------------------------------------------------------------
  // Categories
  // -------------------------------------------------------------------------

  async getCategories(mailboxId: string): Promise<unknown> {
    const envelope = await this.get(mailboxPath(mailboxId, 'categories'))
    return expectData(envelope, fail('Failed to load categories'))
  }

  async updateCategory(
    mailboxId: string,
    categoryId: string,
    enabled: boolean,
  ): Promise<Category | Record<string, never>> {
    const envelope = await this.put<Category>(mailboxPath(mailboxId, 'categories', id(categoryId)), { enabled })
    return dataOrEmpty(envelope, fail('Failed to update category'))
  }
}

/** The one service client of the interface. */
export const mailApi = new MailApiService()
