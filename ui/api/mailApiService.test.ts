import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ApiError } from './errors'
import { MailApiService } from './mailApiService'
import { installFakeFetch, ok, TEST_BASE, type FakeReply } from './testing/fakeFetch'

const api = new MailApiService(TEST_BASE)
const M = 'mbx-1'
const P = `/api/mail/mailboxes/${M}`
const DATA = { marker: 'from-service' }

interface Row {
  call: (service: MailApiService) => Promise<unknown>
  /** "METHOD path?query" as the service receives it. */
  request: string
  body?: unknown
  /** `data` of the success answer; DATA when left out (confirmations send none). */
  data?: unknown
  /** Expected result; `data` when left out. */
  result?: unknown
  /** Default text of a confirmation; the result is then `{ message }`. */
  confirm?: string
  failure: string
  /** The envelope's `message` explains a refusal in place of `failure`. */
  serviceMessage?: boolean
}

const wire = { filename: '1.eml', subject: 'Hi' }

const rows: Record<string, Row> = {
  // Sign-in
  loginMailbox: {
    call: (s) => s.loginMailbox('ann@q.test', 'pw'),
    request: 'POST /api/mail/auth/login',
    body: { email: 'ann@q.test', password: 'pw' },
    failure: 'Invalid email or password',
  },
  // Reading mail
  getFolders: { call: (s) => s.getFolders(M), request: `GET ${P}/folders`, failure: 'Failed to load folders' },
  getMessages: {
    call: (s) => s.getMessages(M, { folder: 'INBOX', page: 1, perPage: 50 }),
    request: `GET ${P}/messages?folder=INBOX&page=1&perPage=50`,
    failure: 'Failed to load messages',
  },
  getMessage: {
    call: (s) => s.getMessage(M, 'a/b+c', 'INBOX', 'sub'),
    request: `GET ${P}/message?id=a%2Fb%2Bc&folder=INBOX&subfolder=sub`,
    failure: 'Failed to load message',
  },
  getChangesSince: {
    call: (s) => s.getChangesSince(M, 'state-1'),
    request: `GET ${P}/changes?since=state-1`,
    failure: 'Failed to load changes',
  },
  searchMessages: {
    call: (s) => s.searchMessages(M, { q: 'from:bob', folder: 'anywhere', limit: 100 }),
    request: `POST ${P}/search`,
    body: { q: 'from:bob', folder: 'anywhere', limit: 100 },
    failure: 'Failed to search messages',
  },
  getQuota: { call: (s) => s.getQuota(M), request: `GET ${P}/quota`, failure: 'Failed to get quota' },
  listSubmissions: {
    call: (s) => s.listSubmissions(M),
    request: `GET ${P}/submissions`,
    data: [],
    failure: 'Failed to load submissions',
  },
  getThread: { call: (s) => s.getThread(M, 't 1'), request: `GET ${P}/threads/t%201`, failure: 'Failed to load thread' },
  getMessageByRef: {
    call: (s) => s.getMessageByRef(M, '<a@b>'),
    request: `GET ${P}/message-by-ref?messageId=%3Ca%40b%3E`,
    failure: 'Message not found',
  },
  listSnoozed: {
    call: (s) => s.listSnoozed(M),
    request: `GET ${P}/snoozed`,
    data: { snoozed: [wire] },
    result: { messages: [wire] },
    failure: 'Failed to load snoozed messages',
  },
  // Changing messages
  setReadStatus: {
    call: (s) => s.setReadStatus(M, 'id 1', true, 'INBOX'),
    request: `PUT ${P}/messages/id%201/read`,
    body: { read: true, folder: 'INBOX' },
    data: { newFilename: '1,S.eml' },
    failure: 'Failed to update read status',
  },
  setStarred: {
    call: (s) => s.setStarred(M, 'id1', true),
    request: `PUT ${P}/messages/id1/star`,
    body: { starred: true },
    confirm: 'Starred',
    failure: 'Failed to update star',
  },
  setStarVariant: {
    call: (s) => s.setStarVariant(M, 'id1', 'red-star'),
    request: `PUT ${P}/messages/id1/star`,
    body: { variant: 'red-star' },
    confirm: 'Star updated',
    failure: 'Failed to update star variant',
  },
  moveMessage: {
    call: (s) => s.moveMessage(M, 'id1', 'Archive', 'INBOX', 'sub'),
    request: `PUT ${P}/messages/id1/move`,
    body: { folder: 'Archive', sourceFolder: 'INBOX', subfolder: 'sub' },
    confirm: 'Message moved',
    failure: 'Failed to move message',
  },
  deleteMessage: {
    call: (s) => s.deleteMessage(M, 'id1', 'Deleted Items'),
    request: `DELETE ${P}/messages/id1?folder=Deleted+Items`,
    confirm: 'Message deleted',
    failure: 'Failed to delete message',
  },
  applyLabel: {
    call: (s) => s.applyLabel(M, 'id1', 'work'),
    request: `POST ${P}/messages/id1/labels`,
    body: { slug: 'work' },
    confirm: 'Label applied',
    failure: 'Failed to apply label',
  },
  removeLabel: {
    call: (s) => s.removeLabel(M, 'id1', 'team/sub'),
    request: `DELETE ${P}/messages/id1/labels/team%2Fsub`,
    confirm: 'Label removed',
    failure: 'Failed to remove label',
  },
  snoozeMessage: {
    call: (s) => s.snoozeMessage(M, 'id1', new Date('2030-01-02T03:04:05Z'), 'INBOX'),
    request: `POST ${P}/messages/id1/snooze`,
    body: { awakenAtIso: '2030-01-02T03:04:05.000Z', folder: 'INBOX' },
    confirm: 'Message snoozed',
    failure: 'Failed to snooze message',
  },
  unsnoozeMessage: {
    call: (s) => s.unsnoozeMessage(M, 'id1'),
    request: `POST ${P}/messages/id1/unsnooze`,
    body: {},
    confirm: 'Message unsnoozed',
    failure: 'Failed to unsnooze message',
  },
  // Writing and sending
  saveDraft: {
    call: (s) => s.saveDraft(M, { subject: 'S', html: '<p>x</p>', oldDraftId: 'd0' }),
    request: `POST ${P}/draft`,
    body: { subject: 'S', html: '<p>x</p>', oldDraftId: 'd0' },
    data: { draftId: 'd1' },
    result: { message: 'Draft saved', draftId: 'd1' },
    failure: 'Failed to save draft',
  },
  sendEmail: {
    call: (s) => s.sendEmail(M, { to: '"Bob" <bob@q.test>', subject: 'S', text: 't', requestReadReceipt: false }),
    request: `POST ${P}/send`,
    body: { to: '"Bob" <bob@q.test>', subject: 'S', text: 't', requestReadReceipt: false },
    data: { submissionId: 'sub-1', undoSeconds: 5 },
    result: { message: 'Email sent', submissionId: 'sub-1', undoSeconds: 5 },
    failure: 'Failed to send email',
  },
  sendScheduled: {
    call: (s) => s.sendScheduled(M, { to: 'bob@q.test', subject: 'S', sendAt: '2030-01-01T08:00:00.000Z' }),
    request: `POST ${P}/send-scheduled`,
    body: { to: 'bob@q.test', subject: 'S', sendAt: '2030-01-01T08:00:00.000Z' },
    failure: 'Failed to schedule send',
  },
  cancelSubmission: {
    call: (s) => s.cancelSubmission(M, 'sub-1'),
    request: `POST ${P}/submissions/sub-1/cancel`,
    body: {},
    confirm: 'Submission cancelled',
    failure: 'Failed to cancel submission',
  },
  uploadAttachment: {
    call: (s) => s.uploadAttachment(M, new File(['abc'], 'notes.txt', { type: 'text/plain' })),
    request: `POST ${P}/attachments`,
    data: { blobId: 'b1', type: 'text/plain', size: 3 },
    failure: 'Failed to upload attachment',
  },
  // Folders on the server
  createFolderOnServer: {
    call: (s) => s.createFolderOnServer(M, 'Projects'),
    request: `POST ${P}/folders`,
    body: { name: 'Projects' },
    failure: 'Failed to create folder',
  },
  renameFolderOnServer: {
    call: (s) => s.renameFolderOnServer(M, 'Projects/2024', 'Old'),
    request: `PUT ${P}/folders/Projects%2F2024`,
    body: { name: 'Old' },
    confirm: 'Folder renamed',
    failure: 'Failed to rename folder',
  },
  deleteFolderOnServer: {
    call: (s) => s.deleteFolderOnServer(M, 'Projects'),
    request: `DELETE ${P}/folders/Projects`,
    confirm: 'Folder deleted',
    failure: 'Failed to delete folder',
  },
  // Settings and mailbox profile
  getUserSettings: { call: (s) => s.getUserSettings(M), request: `GET ${P}/settings`, failure: 'Failed to load user settings' },
  updateUserSettings: {
    call: (s) => s.updateUserSettings(M, { pageSize: 100 }),
    request: `PUT ${P}/settings`,
    body: { pageSize: 100 },
    failure: 'Failed to update user settings',
  },
  getMailbox: { call: (s) => s.getMailbox(M), request: `GET ${P}`, failure: 'Failed to get mailbox' },
  updateMailbox: {
    call: (s) => s.updateMailbox(M, { displayName: 'Ann' }),
    request: `PUT ${P}`,
    body: { displayName: 'Ann' },
    failure: 'Failed to update mailbox',
  },
  // Labels
  getLabels: { call: (s) => s.getLabels(M), request: `GET ${P}/labels`, failure: 'Failed to load labels' },
  createLabel: {
    call: (s) => s.createLabel(M, { displayName: 'Work', color: { bg: '#ff0000', fg: '#0f172a' } }),
    request: `POST ${P}/labels`,
    body: { displayName: 'Work', color: { bg: '#ff0000', fg: '#0f172a' } },
    failure: 'Failed to create label',
  },
  updateLabel: {
    call: (s) => s.updateLabel(M, 'l1', { displayName: 'Job' }),
    request: `PUT ${P}/labels/l1`,
    body: { displayName: 'Job' },
    failure: 'Failed to update label',
  },
  deleteLabel: {
    call: (s) => s.deleteLabel(M, 'l1'),
    request: `DELETE ${P}/labels/l1`,
    confirm: 'Label deleted',
    failure: 'Failed to delete label',
  },
  // Identities and templates
  getIdentities: { call: (s) => s.getIdentities(M), request: `GET ${P}/identities`, failure: 'Failed to load identities' },
  createIdentity: {
    call: (s) => s.createIdentity(M, { email: 'a@q.test' }),
    request: `POST ${P}/identities`,
    body: { email: 'a@q.test' },
    failure: 'Failed to create identity',
  },
  updateIdentity: {
    call: (s) => s.updateIdentity(M, 'i1', { name: 'A' }),
    request: `PUT ${P}/identities/i1`,
    body: { name: 'A' },
    failure: 'Failed to update identity',
  },
  deleteIdentity: {
    call: (s) => s.deleteIdentity(M, 'i1'),
    request: `DELETE ${P}/identities/i1`,
    confirm: 'Identity deleted',
    failure: 'Failed to delete identity',
  },
  getTemplates: { call: (s) => s.getTemplates(M), request: `GET ${P}/templates`, failure: 'Failed to load templates' },
  createTemplate: {
    call: (s) => s.createTemplate(M, { name: 'T' }),
    request: `POST ${P}/templates`,
    body: { name: 'T' },
    failure: 'Failed to create template',
  },
  updateTemplate: {
    call: (s) => s.updateTemplate(M, 't1', { subject: 'S' }),
    request: `PUT ${P}/templates/t1`,
    body: { subject: 'S' },
    failure: 'Failed to update template',
  },
  deleteTemplate: {
    call: (s) => s.deleteTemplate(M, 't1'),
    request: `DELETE ${P}/templates/t1`,
    confirm: 'Template deleted',
    failure: 'Failed to delete template',
  },
  // Filters, filter script, block list
  getFilters: { call: (s) => s.getFilters(M), request: `GET ${P}/filters`, failure: 'Failed to load filters' },
  createFilter: {
    call: (s) => s.createFilter(M, { field: 'from', operator: 'contains', value: 'x', action: 'star' }),
    request: `POST ${P}/filters`,
    body: { field: 'from', operator: 'contains', value: 'x', action: 'star' },
    failure: 'Failed to create filter',
  },
  updateFilter: {
    call: (s) => s.updateFilter(M, 'f1', { value: 'y' }),
    request: 'PUT /api/mail/filters/f1',
    body: { value: 'y' },
    failure: 'Failed to update filter',
  },
  deleteFilter: {
    call: (s) => s.deleteFilter(M, 'f1'),
    request: 'DELETE /api/mail/filters/f1',
    confirm: 'Filter deleted',
    failure: 'Failed to delete filter',
  },
  importFilters: {
    call: (s) => s.importFilters(M, '<filters/>'),
    request: `POST ${P}/filters/import`,
    body: { xml: '<filters/>' },
    failure: 'Failed to import filters',
  },
  getSieveScript: {
    call: (s) => s.getSieveScript(M),
    request: `GET ${P}/sieve`,
    data: { content: 'keep;' },
    result: { script: 'keep;' },
    failure: 'Failed to load sieve script',
  },
  updateSieveScript: {
    call: (s) => s.updateSieveScript(M, 'discard;'),
    request: `PUT ${P}/sieve`,
    body: { content: 'discard;' },
    confirm: 'Sieve script updated',
    failure: 'Failed to update sieve script',
  },
  getBlocklist: { call: (s) => s.getBlocklist(M), request: `GET ${P}/blocklist`, failure: 'Failed to load blocklist' },
  createBlock: {
    call: (s) => s.createBlock(M, { blockType: 'domain', value: 'spam.test' }),
    request: `POST ${P}/blocklist`,
    body: { blockType: 'domain', value: 'spam.test' },
    failure: 'Failed to block',
  },
  deleteBlock: {
    call: (s) => s.deleteBlock(M, 'b1'),
    request: 'DELETE /api/mail/blocklist/b1',
    confirm: 'Unblocked',
    failure: 'Failed to unblock',
  },
  // Forwarding, vacation, remote accounts
  getForwarding: { call: (s) => s.getForwarding(M), request: `GET ${P}/forwarding`, failure: 'Failed to load forwarding' },
  requestForwardingVerification: {
    call: (s) => s.requestForwardingVerification(M, { address: 'me@else.test', disposition: 'keep' }),
    request: `POST ${P}/forwarding/request`,
    body: { address: 'me@else.test', disposition: 'keep' },
    failure: 'Failed to send verification code',
    serviceMessage: true,
  },
  verifyForwardingCode: {
    call: (s) => s.verifyForwardingCode(M, { address: 'me@else.test', code: '123456' }),
    request: `POST ${P}/forwarding/verify`,
    body: { address: 'me@else.test', code: '123456' },
    failure: 'Failed to verify code',
    serviceMessage: true,
  },
  disableForwarding: {
    call: (s) => s.disableForwarding(M),
    request: `DELETE ${P}/forwarding`,
    confirm: 'Forwarding disabled',
    failure: 'Failed to disable forwarding',
    serviceMessage: true,
  },
  getVacation: { call: (s) => s.getVacation(M), request: `GET ${P}/vacation`, failure: 'Failed to load vacation settings' },
  updateVacation: {
    call: (s) =>
      s.updateVacation(M, {
        isEnabled: true,
        fromDate: '2030-01-01T00:00:00Z',
        toDate: null,
        subject: 'Away',
        textBody: 'Back soon',
        htmlBody: '<p>Back soon</p>',
        contactsOnly: false,
        orgOnly: true,
      }),
    request: `PUT ${P}/vacation`,
    body: {
      isEnabled: true,
      fromDate: '2030-01-01T00:00:00Z',
      toDate: null,
      subject: 'Away',
      textBody: 'Back soon',
      htmlBody: '<p>Back soon</p>',
      contactsOnly: false,
      orgOnly: true,
    },
    failure: 'Failed to update vacation settings',
    serviceMessage: true,
  },
  listRemoteAccounts: {
    call: (s) => s.listRemoteAccounts(M),
    request: `GET ${P}/remote-accounts`,
    failure: 'Failed to load remote accounts',
  },
  createRemoteAccount: {
    call: (s) => s.createRemoteAccount(M, { name: 'Old', email: 'o@x.test', host: 'pop.x.test', port: 995, password: 'pw' }),
    request: `POST ${P}/remote-accounts`,
    body: { name: 'Old', email: 'o@x.test', host: 'pop.x.test', port: 995, password: 'pw' },
    failure: 'Failed to create remote account',
    serviceMessage: true,
  },
  updateRemoteAccount: {
    call: (s) => s.updateRemoteAccount(M, 'r1', { host: 'pop2.x.test', password: '' }),
    request: `PUT ${P}/remote-accounts/r1`,
    body: { host: 'pop2.x.test' },
    failure: 'Failed to update remote account',
    serviceMessage: true,
  },
  deleteRemoteAccount: {
    call: (s) => s.deleteRemoteAccount(M, 'r1'),
    request: `DELETE ${P}/remote-accounts/r1`,
    confirm: 'Remote account deleted',
    failure: 'Failed to delete remote account',
    serviceMessage: true,
  },
  pollRemoteAccountNow: {
    call: (s) => s.pollRemoteAccountNow(M, 'r1'),
    request: `POST ${P}/remote-accounts/r1/poll`,
    body: {},
    failure: 'Failed to poll remote account',
    serviceMessage: true,
  },
  // Masked aliases
  listMaskedAliases: {
    call: (s) => s.listMaskedAliases(M),
    request: `GET ${P}/masked-aliases`,
    failure: 'Failed to load masked aliases',
  },
  createMaskedAlias: {
    call: (s) => s.createMaskedAlias(M, { label: '' }),
    request: `POST ${P}/masked-aliases`,
    body: { label: '' },
    failure: 'Failed to create masked alias',
  },
  updateMaskedAlias: {
    call: (s) => s.updateMaskedAlias(M, 'a1', { active: false }),
    request: `PUT ${P}/masked-aliases/a1`,
    body: { active: false },
    failure: 'Failed to update masked alias',
  },
  deleteMaskedAlias: {
    call: (s) => s.deleteMaskedAlias(M, 'a1'),
    request: `DELETE ${P}/masked-aliases/a1`,
    confirm: 'Masked alias deleted',
    failure: 'Failed to delete masked alias',
  },
  // Contacts
  getContacts: {
    call: (s) => s.getContacts(M, { q: 'ann', page: 0, company: '' }),
    request: `GET ${P}/contacts?q=ann&page=0`,
    failure: 'Failed to load contacts',
  },
  createContact: {
    call: (s) => s.createContact(M, { firstName: 'Ann', email: 'ann@q.test' }),
    request: `POST ${P}/contacts`,
    body: { firstName: 'Ann', email: 'ann@q.test' },
    failure: 'Failed to create contact',
  },
  updateContact: {
    call: (s) => s.updateContact(M, 'c1', { phone: '1' }),
    request: 'PUT /api/mail/contacts/c1',
    body: { phone: '1' },
    failure: 'Failed to update contact',
  },
  deleteContact: {
    call: (s) => s.deleteContact(M, 'c1'),
    request: 'DELETE /api/mail/contacts/c1',
    confirm: 'Contact deleted',
    failure: 'Failed to delete contact',
  },
  autocompleteContacts: {
    call: (s) => s.autocompleteContacts(M, 'an', 8),
    request: `GET ${P}/contacts/autocomplete?q=an&limit=8`,
    failure: 'Failed to autocomplete contacts',
  },
  // Calendars
  getCalendars: { call: (s) => s.getCalendars(M), request: `GET ${P}/calendars`, failure: 'Failed to load calendars' },
  getCalendarEvents: {
    call: (s) => s.getCalendarEvents(M, 'cal/1', '2030-01-01T00:00:00Z', '2030-02-01T00:00:00Z'),
    request: `GET ${P}/calendars/cal%2F1/events?rangeStart=2030-01-01T00%3A00%3A00Z&rangeEnd=2030-02-01T00%3A00%3A00Z`,
    failure: 'Failed to load calendar events',
  },
  createCalendarEvent: {
    call: (s) => s.createCalendarEvent(M, 'cal1', { title: 'Standup', sendInvites: true }),
    request: `POST ${P}/calendars/cal1/events`,
    body: { title: 'Standup', sendInvites: true },
    data: { event: { id: 'e1', start: '2030-01-01' }, invites: { sent: 2, failed: 1 } },
    result: { id: 'e1', start: '2030-01-01', invites: { sent: 2, failed: 1 } },
    failure: 'Failed to create event',
    serviceMessage: true,
  },
  updateCalendarEvent: {
    call: (s) => s.updateCalendarEvent(M, 'cal1', 'ev+1', { title: 'Retro' }),
    request: `PATCH ${P}/calendars/cal1/events/ev%2B1`,
    body: { title: 'Retro' },
    confirm: 'Event updated',
    failure: 'Failed to update event',
    serviceMessage: true,
  },
  deleteCalendarEvent: {
    call: (s) => s.deleteCalendarEvent(M, 'cal1', 'ev1'),
    request: `DELETE ${P}/calendars/cal1/events/ev1`,
    confirm: 'Event deleted',
    failure: 'Failed to delete event',
    serviceMessage: true,
  },
  sendCalendarRsvp: {
    call: (s) => s.sendCalendarRsvp(M, { uid: 'u1', organizerEmail: 'o@q.test', partstat: 'ACCEPTED' }),
    request: `POST ${P}/calendar-rsvp`,
    body: { uid: 'u1', organizerEmail: 'o@q.test', partstat: 'ACCEPTED' },
    confirm: 'RSVP sent',
    failure: 'Failed to send RSVP',
    serviceMessage: true,
  },
  // Delegates
  listDelegates: { call: (s) => s.listDelegates(M), request: `GET ${P}/delegates`, data: [], failure: 'Failed to load delegates' },
  addDelegate: {
    call: (s) =>
      s.addDelegate(M, {
        delegateEmail: 'd@q.test',
        permissions: { read: true, send: true, delete: false, manageLabels: false },
      }),
    request: `POST ${P}/delegates`,
    body: { delegateEmail: 'd@q.test', permissions: { read: true, send: true, delete: false, manageLabels: false } },
    failure: 'Failed to add delegate',
  },
  revokeDelegate: {
    call: (s) => s.revokeDelegate('d1'),
    request: 'POST /api/mail/delegates/d1/revoke',
    failure: 'Failed to revoke delegate',
  },
  acceptDelegation: {
    call: (s) => s.acceptDelegation('d1'),
    request: 'POST /api/mail/delegates/d1/accept',
    failure: 'Failed to accept delegation',
  },
  getDelegatedMailboxes: {
    call: (s) => s.getDelegatedMailboxes(),
    request: 'GET /api/mail/me/delegated-mailboxes',
    failure: 'Failed to load delegated mailboxes',
  },
  // Confidential messages and read receipts
  sendConfidential: {
    call: (s) => s.sendConfidential(M, { to: 'b@q.test', subject: 'S', html: '<p>x</p>', expiresInDays: 7, passcode: 'p4ss' }),
    request: `POST ${P}/confidential`,
    body: { to: 'b@q.test', subject: 'S', html: '<p>x</p>', expiresInDays: 7, passcode: 'p4ss' },
    failure: 'Failed to send confidential message',
  },
  listConfidential: {
    call: (s) => s.listConfidential(M),
    request: `GET ${P}/confidential`,
    failure: 'Failed to load confidential messages',
  },
  revokeConfidential: {
    call: (s) => s.revokeConfidential(M, 'tok/1'),
    request: 'POST /api/mail/confidential/tok%2F1/revoke',
    body: {},
    confirm: 'Revoked',
    failure: 'Failed to revoke confidential message',
  },
  sendMdn: {
    call: (s) => s.sendMdn(M, { originalMessageId: '<m@q>', dispositionNotificationTo: 'a@q.test', originalSubject: 'S' }),
    request: `POST ${P}/mdn/send`,
    body: { originalMessageId: '<m@q>', dispositionNotificationTo: 'a@q.test', originalSubject: 'S' },
    confirm: 'Receipt sent',
    failure: 'Failed to send read receipt',
  },
  listMdnReceived: {
    call: (s) => s.listMdnReceived(M),
    request: `GET ${P}/mdn/received`,
    failure: 'Failed to load received MDNs',
  },
  // AI assistance
  getAiConfig: {
    call: (s) => s.getAiConfig(),
    request: 'GET /api/mail/ai/config',
    data: { enabled: false },
    failure: 'Failed to load AI config',
  },
  getAiUsage: { call: (s) => s.getAiUsage(), request: 'GET /api/mail/ai/usage', failure: 'Failed to load AI usage' },
  aiDraftReply: {
    call: (s) => s.aiDraftReply(M, { messageId: 'id1', folder: 'INBOX', targetLanguage: 'auto', tone: 'neutral' }),
    request: `POST ${P}/ai/draft-reply`,
    body: { messageId: 'id1', folder: 'INBOX', targetLanguage: 'auto', tone: 'neutral' },
    failure: 'Failed to generate AI draft',
  },
  aiTranslate: {
    call: (s) => s.aiTranslate(M, { text: 'Hallo', targetLanguage: 'en' }),
    request: `POST ${P}/ai/translate`,
    body: { text: 'Hallo', targetLanguage: 'en' },
    failure: 'Failed to translate',
  },
  aiDetectLanguage: {
    call: (s) => s.aiDetectLanguage(M, { text: 'Hallo' }),
    request: `POST ${P}/ai/detect-language`,
    body: { text: 'Hallo' },
    failure: 'Failed to detect language',
  },
  aiSummarize: {
    call: (s) => s.aiSummarize(M, { text: 'Long' }),
    request: `POST ${P}/ai/summarize`,
    body: { text: 'Long' },
    failure: 'Failed to summarize',
  },
  aiAdjustTone: {
    call: (s) => s.aiAdjustTone(M, { text: 'Hey', tone: 'formal' }),
    request: `POST ${P}/ai/adjust-tone`,
    body: { text: 'Hey', tone: 'formal' },
    failure: 'Failed to adjust tone',
  },
  // Push devices
  registerPushDevice: {
    call: (s) => s.registerPushDevice(M, { token: 'dev', platform: 'ios', appVersion: '1.0.0' }),
    request: `POST ${P}/push-devices`,
    body: { token: 'dev', platform: 'ios', appVersion: '1.0.0' },
    result: undefined,
    failure: 'Failed to register push device',
  },
  unregisterPushDevice: {
    call: (s) => s.unregisterPushDevice(M, 'dev/1:x'),
    request: `DELETE ${P}/push-devices/dev%2F1%3Ax`,
    result: undefined,
    failure: 'Failed to unregister push device',
  },
  // Categories
  getCategories: { call: (s) => s.getCategories(M), request: `GET ${P}/categories`, failure: 'Failed to load categories' },
  updateCategory: {
    call: (s) => s.updateCategory(M, 'social', false),
    request: `PUT ${P}/categories/social`,
    body: { enabled: false },
    failure: 'Failed to update category',
  },
}

/** Operations that bypass the transport; tested one by one below. */
const DIRECT = [
  'getRawMessage',
  'downloadAttachment',
  'exportFiltersUrl',
  'downloadFiltersExport',
  'getConfidential',
  'uploadMboxImport',
  'downloadMboxExport',
]

function successReply(row: Row): FakeReply {
  if (row.confirm) return ok()
  return ok('data' in row ? row.data : DATA)
}

function expectedResult(row: Row): unknown {
  if ('result' in row) return row.result
  if (row.confirm) return { message: row.confirm }
  return 'data' in row ? row.data : DATA
}

async function failureOf(promise: Promise<unknown>): Promise<ApiError> {
  try {
    await promise
  } catch (error) {
    expect(error).toBeInstanceOf(ApiError)
    return error as ApiError
  }
  throw new Error('expected the operation to fail')
}

beforeEach(() => {
  localStorage.clear()
  localStorage.setItem('auth_token', 'tok-1')
})

afterEach(() => vi.unstubAllGlobals())

describe('MailApiService operations', () => {
  it('exercises every operation of the catalogue', () => {
    const operations = Object.getOwnPropertyNames(MailApiService.prototype).filter(
      (name) => name !== 'constructor' && name !== 'url',
    )
    const covered = new Set([...Object.keys(rows), ...DIRECT])
    expect(operations.filter((name) => !covered.has(name))).toEqual([])
  })

  it.each(Object.entries(rows))('%s sends the request and returns its result', async (_, row) => {
    const { seen } = installFakeFetch([successReply(row)])
    const result = await row.call(api)
    expect(seen).toHaveLength(1)
    expect(`${seen[0].method} ${seen[0].path}`).toBe(row.request)
    if (!(seen[0].body instanceof FormData)) expect(seen[0].body).toEqual(row.body)
    expect(seen[0].headers.authorization).toBe('Bearer tok-1')
    expect(result).toEqual(expectedResult(row))
  })

  it.each(Object.entries(rows))('%s turns a refusal into its failure text', async (_, row) => {
    installFakeFetch([{ json: { success: false, message: 'Refused by the service' } }])
    const error = await failureOf(row.call(api))
    expect(error.message).toBe(row.serviceMessage ? 'Refused by the service' : row.failure)
    expect(error.statusCode).toBeUndefined()
  })

  it('falls back on the fixed text when a refusal carries no explanation', async () => {
    installFakeFetch([{ json: { success: false } }])
    expect((await failureOf(api.verifyForwardingCode(M, { address: 'a@x.test', code: '1' }))).message).toBe(
      'Failed to verify code',
    )
  })

  it('lets transport failures through unchanged', async () => {
    installFakeFetch([{ status: 400, json: { success: false, message: 'Code does not match' } }])
    const error = await failureOf(api.getFolders(M))
    expect([error.message, error.statusCode]).toEqual(['Code does not match', 400])
  })

  it.each([
    [undefined, false],
    [null, false],
    [false, false],
    [0, false],
    ['', false],
    [[], true],
    [{}, true],
  ])('counts data %j as present: %s', async (data, present) => {
    installFakeFetch([{ json: { success: true, data } }])
    if (present) await expect(api.getFolders(M)).resolves.toEqual(data)
    else expect((await failureOf(api.getFolders(M))).message).toBe('Failed to load folders')
  })

  it('prefers the service confirmation text over the default', async () => {
    installFakeFetch([ok(undefined, 'Moved to Archive')])
    await expect(api.moveMessage(M, 'id1', 'Archive')).resolves.toEqual({ message: 'Moved to Archive' })
  })
})

describe('MailApiService request details', () => {
  it.each<[string, (s: MailApiService) => Promise<unknown>, string, unknown]>([
    ['getMessage without folder', (s) => s.getMessage(M, 'id1'), `GET ${P}/message?id=id1`, undefined],
    [
      'getMessage with peek',
      (s) => s.getMessage(M, 'id1', 'INBOX', undefined, { peek: true }),
      `GET ${P}/message?id=id1&folder=INBOX&peek=1`,
      undefined,
    ],
    ['deleteMessage without folder', (s) => s.deleteMessage(M, 'id1'), `DELETE ${P}/messages/id1`, undefined],
    [
      'moveMessage without source folder',
      (s) => s.moveMessage(M, 'id1', 'Trash'),
      `PUT ${P}/messages/id1/move`,
      { folder: 'Trash' },
    ],
    ['getChangesSince with an empty state', (s) => s.getChangesSince(M, ''), `GET ${P}/changes`, undefined],
    ['getChangesSince without a state', (s) => s.getChangesSince(M), `GET ${P}/changes`, undefined],
    [
      'autocompleteContacts without a limit',
      (s) => s.autocompleteContacts(M, 'an'),
      `GET ${P}/contacts/autocomplete?q=an&limit=10`,
      undefined,
    ],
    [
      'setReadStatus with "/" and "+" in the id',
      (s) => s.setReadStatus(M, 'cur/1+2,S', false, 'INBOX'),
      `PUT ${P}/messages/cur%2F1%2B2%2CS/read`,
      { read: false, folder: 'INBOX' },
    ],
    [
      'a hostile mailbox id',
      (s) => s.getFolders('../../admin?x=1#y'),
      'GET /api/mail/mailboxes/..%2F..%2Fadmin%3Fx%3D1%23y/folders',
      undefined,
    ],
    [
      'sendConfidential without a passcode',
      (s) => s.sendConfidential(M, { to: 'b@q.test', subject: 'S', expiresInDays: 1825, passcode: '' }),
      `POST ${P}/confidential`,
      { to: 'b@q.test', subject: 'S', expiresInDays: 1825 },
    ],
  ])('%s', async (_, call, request, body) => {
    const { seen } = installFakeFetch([ok(DATA)])
    await call(api)
    expect(`${seen[0].method} ${seen[0].path}`).toBe(request)
    expect(seen[0].body).toEqual(body)
  })

  it.each(['..', '.', ''])('refuses the identifier %j without sending anything', async (bad) => {
    const { fetchMock } = installFakeFetch([])
    expect((await failureOf(api.deleteMessage(M, bad))).message).toBe('Invalid identifier')
    expect((await failureOf(api.getFolders(bad))).message).toBe('Invalid identifier')
    expect(fetchMock).not.toHaveBeenCalled()
  })

  it.each<[string, unknown, unknown]>([
    [
      'holdForSeconds when undoSeconds is missing',
      { submissionId: 's', holdForSeconds: 10 },
      { message: 'Email sent', submissionId: 's', undoSeconds: 10 },
    ],
    ['no hold time', { submissionId: 's' }, { message: 'Email sent', submissionId: 's', undoSeconds: undefined }],
  ])('sendEmail reads %s', async (_, data, result) => {
    installFakeFetch([ok(data)])
    await expect(api.sendEmail(M, { to: 'b@q.test', subject: 'S' })).resolves.toEqual(result)
  })

  it.each<[string, unknown, string]>([
    ['an empty content over a script', { content: '', script: 'keep;' }, ''],
    ['a script without content', { script: 'keep;' }, 'keep;'],
    ['neither', { other: 1 }, ''],
  ])('getSieveScript with %s', async (_, data, script) => {
    installFakeFetch([ok(data)])
    await expect(api.getSieveScript(M)).resolves.toEqual({ script })
  })

  it.each<[string, unknown, unknown]>([
    ['a message list', { messages: [wire] }, { messages: [wire] }],
    ['no list', {}, { messages: [] }],
  ])('listSnoozed with %s', async (_, data, result) => {
    installFakeFetch([ok(data)])
    await expect(api.listSnoozed(M)).resolves.toEqual(result)
  })

  it('setReadStatus gives an empty record when the answer has no data', async () => {
    installFakeFetch([ok()])
    await expect(api.setReadStatus(M, 'id1', true, 'INBOX')).resolves.toEqual({})
  })

  it('setStarred confirms an unstar with its own default', async () => {
    installFakeFetch([ok()])
    await expect(api.setStarred(M, 'id1', false)).resolves.toEqual({ message: 'Unstarred' })
  })

  it('createCalendarEvent fails when the answer holds no event', async () => {
    installFakeFetch([ok({ invites: { sent: 0, failed: 0 } })])
    expect((await failureOf(api.createCalendarEvent(M, 'cal1', { title: 'x' }))).message).toBe('Failed to create event')
  })

  it('uploadAttachment sends one multipart part "file" with its name', async () => {
    const { seen } = installFakeFetch([ok({ blobId: 'b1', type: 'text/plain', size: 3 })])
    await api.uploadAttachment(M, new File(['abc'], 'notes.txt', { type: 'text/plain' }))
    const form = seen[0].body as FormData
    const part = form.get('file') as File
    expect([...form.keys()]).toEqual(['file'])
    expect([part.name, part.size]).toEqual(['notes.txt', 3])
  })
})

describe('direct requests', () => {
  it('getRawMessage returns the source with only the bearer header', async () => {
    const { seen } = installFakeFetch([{ text: 'From: a@b\r\n\r\nHi', headers: { 'content-type': 'message/rfc822' } }])
    await expect(api.getRawMessage(M, 'cur/1')).resolves.toBe('From: a@b\r\n\r\nHi')
    expect(`${seen[0].method} ${seen[0].path}`).toBe(`GET ${P}/messages/cur%2F1/raw`)
    expect(seen[0].headers).toEqual({ authorization: 'Bearer tok-1' })
  })

  it.each<[string, FakeReply]>([
    ['a 404', { status: 404, json: { success: false, message: 'Not found' } }],
    ['a blank body', { text: '  \n' }],
    ['a network failure', { networkError: true }],
  ])('getRawMessage gives nothing on %s and never throws', async (_, reply) => {
    installFakeFetch([reply])
    await expect(api.getRawMessage(M, 'id1')).resolves.toBeNull()
  })

  it('downloadAttachment returns the bytes and their type', async () => {
    const { seen } = installFakeFetch([{ text: '%PDF', headers: { 'content-type': 'application/pdf' } }])
    const file = await api.downloadAttachment(M, 'blob 1', 'Report é.pdf')
    expect(`${seen[0].method} ${seen[0].path}`).toBe(`GET ${P}/attachments/blob%201/download?name=Report+%C3%A9.pdf`)
    expect(seen[0].headers).toEqual({ authorization: 'Bearer tok-1' })
    expect(file.contentType).toBe('application/pdf')
    expect(await file.blob.text()).toBe('%PDF')
  })

  it('downloadAttachment without a content type and without a name', async () => {
    const { seen } = installFakeFetch([{ bytes: [new Uint8Array([1, 2])] }])
    const file = await api.downloadAttachment(M, 'b1')
    expect(seen[0].path).toBe(`${P}/attachments/b1/download`)
    expect(file.contentType).toBe('application/octet-stream')
  })

  it.each<[string, (s: MailApiService) => Promise<unknown>, string]>([
    ['downloadAttachment', (s) => s.downloadAttachment(M, 'b1', 'x'), 'Download failed: 404'],
    ['downloadFiltersExport', (s) => s.downloadFiltersExport(M), 'Export failed: 404'],
    ['downloadMboxExport', (s) => s.downloadMboxExport(M, 'inbox'), 'Export failed: 404'],
  ])('%s reports the status of a failed download', async (_, call, message) => {
    installFakeFetch([{ status: 404, text: 'missing' }])
    const error = await failureOf(call(api))
    expect([error.message, error.statusCode]).toEqual([message, 404])
  })

  it('downloadAttachment passes on the web view’s own network error', async () => {
    installFakeFetch([{ networkError: true }])
    expect((await failureOf(api.downloadAttachment(M, 'b1'))).message).toBe('Failed to fetch')
  })

  it('exportFiltersUrl and downloadFiltersExport use the export address with the bearer only', async () => {
    expect(api.exportFiltersUrl(M)).toBe(`${TEST_BASE}${P}/filters/export`)
    const { seen } = installFakeFetch([{ text: '<filters/>', headers: { 'content-type': 'application/xml' } }])
    const blob = await api.downloadFiltersExport(M)
    expect(seen[0].url).toBe(`${TEST_BASE}${P}/filters/export`)
    expect(seen[0].headers).toEqual({ authorization: 'Bearer tok-1' })
    expect(await blob.text()).toBe('<filters/>')
  })

  describe('getConfidential', () => {
    it('sends no credentials and no query without a passcode', async () => {
      const message = { subject: 'Secret', viewCount: 1 }
      const { seen } = installFakeFetch([ok(message)])
      await expect(api.getConfidential('tok/1')).resolves.toEqual(message)
      expect(seen[0].path).toBe('/api/mail/confidential/tok%2F1')
      expect(seen[0].headers).toEqual({ 'content-type': 'application/json' })
    })

    it('adds the encoded passcode when given', async () => {
      const { seen } = installFakeFetch([ok({ subject: 'S' })])
      await api.getConfidential('t1', 'a b&c')
      expect(seen[0].path).toBe('/api/mail/confidential/t1?passcode=a+b%26c')
    })

    it('fails with the status, the answer data as details and the whole answer', async () => {
      const answer = { success: false, message: 'Passcode required', data: { passcodeRequired: true } }
      installFakeFetch([{ status: 401, json: answer }])
      const error = await failureOf(api.getConfidential('t1'))
      expect(error).toMatchObject({ message: 'Passcode required', statusCode: 401, details: answer.data, data: answer })
    })

    it('counts an answer that is not JSON as an empty record', async () => {
      installFakeFetch([{ status: 502, text: '<html>bad gateway</html>' }])
      const error = await failureOf(api.getConfidential('t1'))
      expect(error).toMatchObject({ message: 'Failed to load confidential message', statusCode: 502, data: {} })
    })

    it('does not sign anybody out on a 401', async () => {
      localStorage.setItem('webmail_token', 'tok-1')
      installFakeFetch([{ status: 401, json: { success: false, message: 'Invalid token' } }])
      await failureOf(api.getConfidential('t1'))
      expect(localStorage.getItem('auth_token')).toBe('tok-1')
    })
  })

  describe('downloadMboxExport', () => {
    let saved: Array<{ name: string; type: string; text: Promise<string> }>

    beforeEach(() => {
      saved = []
      vi.spyOn(URL, 'createObjectURL').mockImplementation(() => 'blob:fake')
      vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {})
      vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
        const blob = vi.mocked(URL.createObjectURL).mock.calls.at(-1)![0] as Blob
        saved.push({ name: this.download, type: blob.type, text: blob.text() })
      })
    })

    it('streams with progress and saves under the folder name without a content-disposition', async () => {
      vi.useFakeTimers()
      const chunks = [new TextEncoder().encode('From a\n'), new TextEncoder().encode('From b\n')]
      const { seen } = installFakeFetch([{ bytes: chunks, headers: { 'content-length': '14' } }])
      const progress = vi.fn()
      await api.downloadMboxExport(M, 'inbox', progress)
      expect(seen[0].path).toBe(`${P}/export-mbox?folder=inbox`)
      expect(seen[0].headers).toEqual({ authorization: 'Bearer tok-1' })
      expect(progress.mock.calls).toEqual([
        [0.5, 7, 14],
        [1, 14, 14],
        [1, 14, 14],
      ])
      expect(saved.map((file) => [file.name, file.type])).toEqual([['inbox.mbox', 'application/mbox']])
      expect(await saved[0].text).toBe('From a\nFrom b\n')
      expect(URL.revokeObjectURL).not.toHaveBeenCalled()
      vi.advanceTimersByTime(1000)
      expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:fake')
      vi.useRealTimers()
    })

    it('takes the file name from the content-disposition and reports 0 without a length', async () => {
      installFakeFetch([
        {
          bytes: [new Uint8Array([70, 114])],
          headers: { 'content-disposition': 'attachment; FILENAME="all mail.mbox"', 'content-type': 'application/x-mbox' },
        },
      ])
      const progress = vi.fn()
      await api.downloadMboxExport(M, 'all', progress)
      expect(progress.mock.calls).toEqual([
        [0, 2, 0],
        [1, 2, 2],
      ])
      expect(saved.map((file) => [file.name, file.type])).toEqual([['all mail.mbox', 'application/x-mbox']])
    })
  })

  describe('uploadMboxImport', () => {
    class FakeUpload {
      onprogress: ((event: ProgressEvent) => void) | null = null
      onload: (() => void) | null = null
    }
    class FakeXhr {
      static last: FakeXhr
      upload = new FakeUpload()
      method = ''
      url = ''
      headers: Record<string, string> = {}
      sent: FormData | null = null
      status = 0
      responseText = ''
      onload: (() => void) | null = null
      onerror: (() => void) | null = null
      onabort: (() => void) | null = null
      constructor() {
        FakeXhr.last = this
      }
      open(method: string, url: string) {
        this.method = method
        this.url = url
      }
      setRequestHeader(name: string, value: string) {
        this.headers[name] = value
      }
      send(body: FormData) {
        this.sent = body
      }
      answer(status: number, text: string) {
        this.status = status
        this.responseText = text
        this.onload?.()
      }
    }

    beforeEach(() => vi.stubGlobal('XMLHttpRequest', FakeXhr))

    const file = () => new File(['From a\n'], 'old.mbox', { type: 'application/mbox' })

    it('posts the file, folder and dedup with the bearer and reports progress', async () => {
      const progress = vi.fn()
      const pending = api.uploadMboxImport(M, file(), 'auto', progress)
      const xhr = FakeXhr.last
      expect([xhr.method, xhr.url, xhr.headers]).toEqual(['POST', `${TEST_BASE}${P}/import-mbox`, { Authorization: 'Bearer tok-1' }])
      expect((xhr.sent!.get('file') as File).name).toBe('old.mbox')
      expect([xhr.sent!.get('folder'), xhr.sent!.get('dedup')]).toEqual(['auto', '1'])
      xhr.upload.onprogress?.({ lengthComputable: true, loaded: 3, total: 7 } as ProgressEvent)
      xhr.upload.onprogress?.({ lengthComputable: false, loaded: 5, total: 0 } as ProgressEvent)
      xhr.upload.onload?.()
      const result = { imported: 1, total: 1, failed: 0 }
      xhr.answer(200, JSON.stringify({ success: true, data: result }))
      await expect(pending).resolves.toEqual(result)
      expect(progress.mock.calls).toEqual([
        [3 / 7, 3, 7],
        [1, 7, 7],
      ])
    })

    it('sends dedup "0" only when switched off', async () => {
      void api.uploadMboxImport(M, file(), 'inbox', undefined, { dedup: false }).catch(() => {})
      expect(FakeXhr.last.sent!.get('dedup')).toBe('0')
    })

    it.each<[string, (xhr: FakeXhr) => void, string]>([
      ['a refusal with a message', (x) => x.answer(413, JSON.stringify({ success: false, message: 'Over quota' })), 'Over quota'],
      ['a refusal without a message', (x) => x.answer(500, ''), 'Import failed: 500'],
      ['success without data', (x) => x.answer(200, JSON.stringify({ success: true })), 'Import failed: 200'],
      ['a body that is not JSON', (x) => x.answer(200, '<html>'), 'Unexpected token'],
      ['a network error', (x) => x.onerror?.(), 'Network error during upload'],
      ['an abort', (x) => x.onabort?.(), 'Upload aborted'],
    ])('fails on %s', async (_, finish, message) => {
      const pending = failureOf(api.uploadMboxImport(M, file(), 'inbox'))
      finish(FakeXhr.last)
      expect((await pending).message).toContain(message)
    })
  })
})
