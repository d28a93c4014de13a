/**
 * "Show Original": the message's summary, headers and both bodies as plain
 * text in a window of its own. Everything is written as text, never parsed as
 * markup, so the source shows exactly as it is and nothing in it runs.
 */
import { entryText } from './addresses'
import type { ReaderMessage } from './readerTypes'

export function originalText(message: ReaderMessage): string {
  return [
    `From: ${message.fromName} <${message.fromAddress}>`,
    `To: ${(message.toAddresses ?? []).map(entryText).join(', ')}`,
    `Subject: ${message.subject}`,
    `Date: ${message.receivedAt}`,
    `Message-ID: ${message.messageId}`,
    '',
    '--- Headers ---',
    `Folder: ${message.folder}`,
    `Size: ${message.sizeBytes || 0} bytes`,
    `Read: ${Boolean(message.isRead)}`,
    `Starred: ${Boolean(message.isStarred)}`,
    `Spam: ${Boolean(message.isSpam)}`,
    `Spam Score: ${message.spamScore ?? 'N/A'}`,
    '',
    '--- Body (HTML) ---',
    message.bodyHtml || '(none)',
    '',
    '--- Body (Text) ---',
    message.bodyText || '(none)',
  ].join('\n')
}

export function originalTitle(message: ReaderMessage): string {
  return `Original: ${message.subject}`
}

export const ORIGINAL_TEXT_STYLE =
  'margin:0;padding:20px;font-family:ui-monospace,SFMono-Regular,Menlo,Consolas,monospace;font-size:13px;white-space:pre-wrap;word-break:break-word;'

/**
 * Opens the original in a new window. Returns false when no window could be
 * opened (the desktop application has a single window), so the caller can
 * show it in place instead.
 */
export function openOriginalWindow(message: ReaderMessage): boolean {
  let win: Window | null = null
  try {
    win = window.open('', '_blank')
  } catch {
    win = null
  }
  if (!win) return false
  try {
    const doc = win.document
    doc.title = originalTitle(message)
    const pre = doc.createElement('pre')
    pre.setAttribute('style', ORIGINAL_TEXT_STYLE)
    pre.textContent = originalText(message)
    doc.body.replaceChildren(pre)
    win.opener = null
    return true
  } catch {
    win.close()
    return false
  }
}
