/**
 * Records exchanged with the mail service and the client-side message summary
 * shared by the lists, the local cache and the disk archive. Service records
 * allow unknown extra members: the service may send more than the client reads.
 */

/** Extra members the service may send beside the ones the client reads. */
export interface ServiceExtras {
  [member: string]: unknown
}

/** The service's answer envelope. */
export interface ApiEnvelope<T = unknown> {
  success?: boolean
  data?: T
  message?: string
  error?: { message?: string; details?: unknown; [member: string]: unknown }
  [member: string]: unknown
}

/** Result of an operation that only confirms. */
export interface ConfirmationResult {
  message: string
}

/** JSON-compatible value sent as a request body. */
export type JsonBody = Record<string, unknown> | unknown[]

/** Query record handed to `buildQueryParams`; entries keep their order. */
export interface QueryRecord {
  [member: string]: string | number | boolean | null | undefined
}

// ---------------------------------------------------------------------------
// Tokens and session
// ---------------------------------------------------------------------------

/** User record of the "auth_user" entry; `_id` and `type` are required. */
export interface AuthUser extends ServiceExtras {
  _id: string
  type: string
  language?: string
}

/** Answer `data` of `loginMailbox`. */
export interface LoginResult extends ServiceExtras {
  token: string
  mailbox: MailboxRecord
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

/** Address record; the service may send `address` instead of `email`. */
export interface Address extends ServiceExtras {
  name?: string
  email?: string
  address?: string
}

/** Recipient as the client uses it after lenient reading. */
export interface Recipient {
  email: string
  name?: string
}

/** A recipient list as delivered by the service. */
export type WireRecipients = Array<Address | string> | string

export interface WireFlags {
  seen?: boolean
  flagged?: boolean
  draft?: boolean
  [member: string]: unknown
}

/** One element of `messages` in the answers of `getMessages` and `searchMessages`. */
export interface WireMessageSummary extends ServiceExtras {
  filename?: string
  id?: string
  messageId?: string
  from?: string
  fromAddress?: string
  fromName?: string
  to?: WireRecipients
  subject?: string
  preview?: string
  hasAttachments?: boolean
  attachmentCount?: number
  size?: number
  labelSlugs?: string[]
  flags?: WireFlags
  isRead?: boolean
  isStarred?: boolean
  isDraft?: boolean
  hasDraft?: boolean
  threadId?: string
  inReplyTo?: string
  trashedAt?: number
  date?: string
  /** Star style chosen for the message, when it has one besides the plain star. */
  starVariant?: string
  /** Service folder of the message (search results only). */
  folder?: string
}

/** Attachment of a message detail. */
export interface Attachment extends ServiceExtras {
  blobId: string
  filename: string
  contentType: string
  size: number
  disposition?: 'inline' | 'attachment' | string
  contentId?: string
}

/** The client's record of one message, shared by lists, local cache and disk archive. */
export interface MessageSummary {
  _id: string
  mailboxId: string
  /** Slug of the folder the summary was loaded for. */
  folder: string
  messageId: string
  fromAddress: string
  fromName: string
  /** Recipients as delivered by the service (texts or address records). */
  toAddresses: Array<Address | string>
  subject: string
  preview: string
  hasAttachments: boolean
  attachmentCount: number
  sizeBytes: number
  labelSlugs: string[]
  isImportant?: boolean
  isRead: boolean
  isStarred: boolean
  isSpam: boolean
  isDraft: boolean
  hasDraft?: boolean
  draftFilename?: string
  threadId?: string
  inReplyTo: string
  trashedAt?: number
  receivedAt: string
  createdAt: string
  bodyHtml?: string
  bodyText?: string
  attachments?: Attachment[]
  /** Only for entries of the scheduled folder. */
  submissionId?: string
  /** Star style shown by the list when set. */
  starVariant?: string
}

/** Member `message` of the answer of `getMessage`. */
export interface MessageDetail extends ServiceExtras {
  html?: string
  text?: string
  attachments?: Attachment[]
  to?: WireRecipients
  cc?: WireRecipients
  bcc?: WireRecipients
  subject?: string
  headers?: Record<string, string>
  dispositionNotificationTo?: string
}

export interface MessageDetailAnswer extends ServiceExtras {
  message: MessageDetail
}

export interface GetMessageOptions {
  /** Read the body without marking the message read. */
  peek?: boolean
}

export interface Pagination extends ServiceExtras {
  total?: number
  page?: number
  perPage?: number
}

export interface MessagesAnswer extends ServiceExtras {
  messages: WireMessageSummary[]
  pagination?: Pagination
}

export interface MessagesQuery extends QueryRecord {
  folder?: string
  page?: number
  perPage?: number
}

export interface SearchRequest extends ServiceExtras {
  q: string
  /** "anywhere" searches every folder. */
  folder?: string
  limit?: number
}

export interface SearchAnswer extends ServiceExtras {
  messages?: WireMessageSummary[]
}

export interface ThreadAnswer extends ServiceExtras {
  messages?: WireMessageSummary[]
}

/** Answer of `setReadStatus`; `newFilename` is the identifier after the flag change. */
export interface ReadStatusResult extends ServiceExtras {
  newFilename?: string
}

export interface SnoozedList {
  messages: WireMessageSummary[]
}

// ---------------------------------------------------------------------------
// Folders, quota, submissions, change feed
// ---------------------------------------------------------------------------

/** Element of `folders` in the answer of `getFolders`. */
export interface WireFolder extends ServiceExtras {
  name: string
  path: string
  unreadCount?: number
  unread?: number
  totalCount?: number
  total?: number
}

export interface FoldersAnswer extends ServiceExtras {
  folders: WireFolder[]
}

export interface Quota extends ServiceExtras {
  usedBytes: number
  limitBytes: number
  usedPercent: number
  planName: string
  emailsPerDay?: number
  emailsSentToday?: number
}

export interface ScheduledSubmission extends ServiceExtras {
  id: string
  emailId?: string
  to?: Address[]
  envelope?: { rcptTo?: string[]; [member: string]: unknown }
  subject?: string
  preview?: string
  sendAt: string
}

export interface ChangeFeed extends ServiceExtras {
  state?: string
  newState?: string
  resync?: boolean
  created?: string[]
  updated?: string[]
  destroyed?: string[]
  hasMoreChanges?: boolean
}

// ---------------------------------------------------------------------------
// Writing and sending
// ---------------------------------------------------------------------------

/** An attachment in a send or draft request. */
export interface OutgoingAttachment {
  blobId: string
  name: string
  type: string
  size: number
}

/** Answer `data` of `uploadAttachment`. */
export interface UploadResult extends ServiceExtras {
  blobId: string
  type: string
  size: number
}

export interface SendRequest {
  /** Recipients joined by ", ", each `"Name" <address>` or the bare address. */
  to: string
  cc?: string
  bcc?: string
  subject: string
  /** Left out for plain-text messages. */
  html?: string
  text?: string
  requestReadReceipt?: boolean
  identityId?: string
  attachments?: OutgoingAttachment[]
  inReplyTo?: string
  references?: string | string[]
}

export interface ScheduledSendRequest extends Omit<SendRequest, 'requestReadReceipt'> {
  /** ISO 8601 instant. */
  sendAt: string
}

export interface SendResult {
  message: string
  submissionId?: string
  /** Seconds during which the send can still be cancelled. */
  undoSeconds?: number
}

export interface DraftRequest {
  to?: string
  cc?: string
  bcc?: string
  subject?: string
  html?: string
  text?: string
  inReplyTo?: string
  references?: string | string[]
  /** The draft that this one replaces. */
  oldDraftId?: string
}

/** Answer of `cancelSubmission`; a service that keeps the held message as a draft names it. */
export interface CancelResult {
  message: string
  draftId?: string
}

export interface DraftResult {
  message: string
  draftId?: string
}

// ---------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------

export interface LabelColor {
  bg?: string
  fg?: string
}

export interface Label extends ServiceExtras {
  _id: string
  mailboxId?: string
  slug: string
  displayName: string
  color?: string | LabelColor
  parentSlug?: string | null
  visibility?: string
  showInMessageList?: boolean
  showInImap?: boolean
  sortOrder?: number
}

export interface LabelInput {
  slug?: string
  displayName?: string
  color?: string | LabelColor
  parentSlug?: string | null
  visibility?: string
  showInMessageList?: boolean
  showInImap?: boolean
  sortOrder?: number
  [member: string]: unknown
}

export interface LabelsAnswer extends ServiceExtras {
  labels: Label[]
}

export interface LabelAnswer extends ServiceExtras {
  label: Label
}

// ---------------------------------------------------------------------------
// Settings and mailbox profile
// ---------------------------------------------------------------------------

export interface UserSettingsAnswer extends ServiceExtras {
  /** The mailbox settings record as the service keeps it. */
  settings: Record<string, unknown>
}

export interface MailboxRecord extends ServiceExtras {
  _id?: string
  displayName?: string
  domainId?: string
  signature?: string
  signatureMode?: 'auto' | 'manual' | string
}

export interface MailboxAnswer extends ServiceExtras {
  mailbox?: MailboxRecord
}

// ---------------------------------------------------------------------------
// Identities and templates
// ---------------------------------------------------------------------------

export interface Identity extends ServiceExtras {
  id: string
  email: string
  name?: string
  isPrimary?: boolean
}

export interface IdentitiesAnswer extends ServiceExtras {
  identities: Identity[]
}

export interface Template extends ServiceExtras {
  id: string
  name: string
  subject?: string
  html?: string
}

export interface TemplatesAnswer extends ServiceExtras {
  templates: Template[]
}

// ---------------------------------------------------------------------------
// Filters, Sieve script and block list
// ---------------------------------------------------------------------------

export interface FilterCondition {
  field: string
  operator: string
  value: string
}

export interface FilterAction {
  type: string
  value?: string
}

/** A rule; two shapes exist side by side (conditions/actions or a single condition). */
export interface Filter extends ServiceExtras {
  _id: string
  conditions?: FilterCondition[]
  actions?: FilterAction[]
  field?: string
  operator?: string
  value?: string
  action?: string
  actionValue?: string
}

export type FilterInput = Omit<Filter, '_id'> & { _id?: string }

export interface FiltersAnswer extends ServiceExtras {
  filters: Filter[]
}

export interface FilterAnswer extends ServiceExtras {
  filter: Filter
}

export interface SieveScript {
  script: string
}

export interface BlockEntry extends ServiceExtras {
  _id: string
  blockType: 'email' | 'domain'
  value: string
  address?: string
  domain?: string
}

export interface BlockRequest {
  blockType: 'email' | 'domain'
  value: string
}

export interface BlocklistAnswer extends ServiceExtras {
  blockedEmails?: BlockEntry[]
  blockedDomains?: BlockEntry[]
}

export interface BlockAnswer extends ServiceExtras {
  block: BlockEntry
}

// ---------------------------------------------------------------------------
// Forwarding, vacation and remote accounts
// ---------------------------------------------------------------------------

export type ForwardingDisposition = 'keep' | 'mark_read' | 'archive' | 'delete'

export interface Forwarding extends ServiceExtras {
  enabled?: boolean
  address?: string
  disposition?: ForwardingDisposition | string
  verifiedAt?: string | null
}

export interface ForwardingAnswer extends ServiceExtras {
  forwarding?: Forwarding
  pending?: Array<{ address: string; disposition?: string; [member: string]: unknown }>
}

export interface ForwardingVerificationRequest {
  address: string
  disposition: ForwardingDisposition | string
}

export interface ForwardingCodeRequest {
  address: string
  code: string
}

export interface Vacation extends ServiceExtras {
  isEnabled?: boolean
  fromDate?: string | null
  toDate?: string | null
  subject?: string
  textBody?: string
  htmlBody?: string
}

export interface VacationAnswer extends ServiceExtras {
  vacation?: Vacation
  contactsOnly?: boolean
  orgOnly?: boolean
}

export interface VacationUpdate {
  isEnabled: boolean
  fromDate?: string | null
  toDate?: string | null
  subject: string
  textBody: string
  htmlBody: string
  contactsOnly: boolean
  orgOnly: boolean
}

export interface RemoteAccount extends ServiceExtras {
  id: string
  name?: string
  email?: string
  host?: string
  port?: number
  protocol?: 'pop3' | 'imap' | string
  security?: 'ssl' | 'tls' | 'none' | string
  username?: string
  leaveOnServer?: boolean
  applyLabelSlug?: string
  skipInbox?: boolean
  enabled?: boolean
  lastPollAt?: string | null
  lastPollStatus?: string | null
  lastError?: string | null
}

export interface RemoteAccountInput {
  name?: string
  email?: string
  host?: string
  port?: number
  protocol?: string
  security?: string
  username?: string
  /** Sent only when set or changed. */
  password?: string
  leaveOnServer?: boolean
  applyLabelSlug?: string
  skipInbox?: boolean
  enabled?: boolean
}

export interface RemoteAccountsAnswer extends ServiceExtras {
  accounts: RemoteAccount[]
}

// ---------------------------------------------------------------------------
// Masked aliases
// ---------------------------------------------------------------------------

export interface MaskedAlias extends ServiceExtras {
  _id: string
  localPart: string
  domainPart: string
  label?: string
  active?: boolean
  receivedCount?: number
  applyLabelSlug?: string | null
  moveToFolder?: string | null
}

export interface MaskedAliasesAnswer extends ServiceExtras {
  aliases: MaskedAlias[]
}

export interface MaskedAliasCreateAnswer extends ServiceExtras {
  alias: MaskedAlias
  address: string
}

export interface MaskedAliasUpdate {
  label?: string
  applyLabelSlug?: string | null
  moveToFolder?: string | null
  active?: boolean
}

// ---------------------------------------------------------------------------
// Contacts
// ---------------------------------------------------------------------------

export interface Contact extends ServiceExtras {
  _id: string
  firstName?: string
  lastName?: string
  /** Full name used by older records. */
  name?: string
  email?: string
  company?: string
  phone?: string
}

export interface ContactInput {
  firstName?: string
  lastName?: string
  name?: string
  email?: string
  company?: string
  phone?: string
}

export interface ContactsAnswer extends ServiceExtras {
  contacts: Contact[]
}

// ---------------------------------------------------------------------------
// Calendars
// ---------------------------------------------------------------------------

export interface Calendar extends ServiceExtras {
  id: string
  name: string
  color?: string
  isDefault?: boolean
}

export interface CalendarsAnswer extends ServiceExtras {
  calendars: Calendar[]
  /** Whether the mailbox's server offers calendars. */
  enabled?: boolean
}

export interface CalendarParticipant {
  email: string
  name?: string
}

export interface CalendarEvent extends ServiceExtras {
  id: string
  calendarId?: string
  title?: string
  description?: string
  /** YYYY-MM-DD for all-day events, else a date and time with "T". */
  start: string
  /** ISO 8601 duration such as P1D or PT1H30M. */
  duration?: string
  isAllDay?: boolean
  location?: string
  participants?: CalendarParticipant[]
}

export interface CalendarEventsAnswer extends ServiceExtras {
  events: CalendarEvent[]
}

export interface CalendarEventRequest {
  title?: string
  description?: string
  start?: string
  durationMinutes?: number
  isAllDay?: boolean
  timeZone?: string
  location?: string
  participants?: Array<{ name?: string; email: string }>
  sendInvites?: boolean
}

export interface InviteCounts {
  sent: number
  failed: number
}

export interface CreatedCalendarEvent extends CalendarEvent {
  invites?: InviteCounts
}

export interface CalendarRsvp {
  uid: string
  summary?: string
  start?: string
  end?: string
  isAllDay?: boolean
  timeZone?: string
  location?: string
  organizerEmail: string
  organizerName?: string
  partstat: 'ACCEPTED' | 'DECLINED' | 'TENTATIVE'
}

// ---------------------------------------------------------------------------
// Delegates
// ---------------------------------------------------------------------------

export interface DelegatePermissions {
  read: boolean
  send: boolean
  delete: boolean
  manageLabels: boolean
}

export interface Delegate extends ServiceExtras {
  _id: string
  delegateEmail: string
  status?: string
  permissions?: Partial<DelegatePermissions>
}

export interface AddDelegateRequest {
  delegateEmail: string
  permissions: DelegatePermissions
}

export interface DelegatedMailbox extends ServiceExtras {
  fullAddress: string
  displayName?: string
  mailboxId: string
  delegateId: string
}

export interface DelegatedMailboxesAnswer extends ServiceExtras {
  delegatedMailboxes?: DelegatedMailbox[]
}

// ---------------------------------------------------------------------------
// Confidential messages and read receipts
// ---------------------------------------------------------------------------

export interface ConfidentialRequest {
  to: string
  cc?: string
  bcc?: string
  subject: string
  html?: string
  text?: string
  expiresInDays: number
  /** Only when a passcode is required. */
  passcode?: string
}

/** The `data` of the public confidential-message answer. */
export interface ConfidentialMessage extends ServiceExtras {
  sender?: { displayName?: string; address?: string }
  subject?: string
  bodyHtml?: string
  bodyText?: string
  expiresAt?: string
  viewCount?: number
  passcodeRequired?: boolean
}

export interface MdnReceipt {
  originalMessageId: string
  dispositionNotificationTo: string
  originalSubject?: string
}

// ---------------------------------------------------------------------------
// AI assistance
// ---------------------------------------------------------------------------

export interface AiUsage extends ServiceExtras {
  limit: number
  used: number
  /** Length of the counting window in milliseconds. */
  windowMs: number
}

export interface AiConfig extends ServiceExtras {
  enabled: boolean
}

export interface AiDraftReplyRequest {
  messageId: string
  folder: string
  targetLanguage: string
  userInstructions?: string
  tone: string
}

export interface AiDraftReplyResult extends ServiceExtras {
  draft: string
  detectedSourceLanguage?: string
  usage?: AiUsage
}

export interface AiTranslateRequest {
  text: string
  sourceLanguage?: string
  targetLanguage: string
}

export interface AiTranslateResult extends ServiceExtras {
  translated: string
  detectedSourceLanguage?: string
  usage?: AiUsage
}

// ---------------------------------------------------------------------------
// Push devices
// ---------------------------------------------------------------------------

export interface PushDevice {
  token: string
  platform: 'ios' | 'android'
  appVersion: string
}

// ---------------------------------------------------------------------------
// Mbox import and export
// ---------------------------------------------------------------------------

/** Progress of a transfer: fraction in [0, 1], bytes done, bytes expected. */
export type TransferProgress = (fraction: number, loaded: number, total: number) => void

export interface MboxImportOptions {
  /** Skip messages already in the mailbox; on unless false. */
  dedup?: boolean
}

export interface MboxImportResult extends ServiceExtras {
  imported: number
  total: number
  failed: number
  skipped?: number
  errors?: Array<{ index: number; error: string }>
}

// ---------------------------------------------------------------------------
// Categories
// ---------------------------------------------------------------------------

export interface Category extends ServiceExtras {
  id: string
  enabled?: boolean
}

/** Downloaded file content with its type. */
export interface DownloadedFile {
  blob: Blob
  contentType: string
}
