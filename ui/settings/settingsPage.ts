/**
 * What the settings frame gives every page and what a page gives back. A page
 * that edits the mailbox settings emits "save" with the settings it wants
 * stored and a reply; the frame answers with null once they are stored, or
 * with the failure, so the page can keep its edits marked as unsaved.
 */
import type { MailboxSettings } from '@/shell/useMailboxSettings'
import type { WebmailAccount } from '@/session/webmailAccount'

export interface SettingsPageProps {
  mailboxId: string
  currentUser: WebmailAccount | null
  settings: MailboxSettings
  saving: boolean
}

export type SaveReply = (failure: Error | null) => void
