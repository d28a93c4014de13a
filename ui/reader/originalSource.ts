/**
 * "Show Original": the message's source as the service holds it (RFC 5322
 * text), in a window of its own or in place. When the source cannot be had
 * (offline, a scheduled message) the summary, headers and both bodies stand
 * in. Everything is written as text, never parsed as markup, so the source
 * shows exactly as it is and nothing in it runs.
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

/** Where the original shows: writing replaces what it showed before. */
export type OriginalTarget = (text: string) => void

/**
 * Opens an empty window for the original at once (a window opened later,
 * after the source has arrived, would no longer count as the user's doing).
 * Returns null when no window could be opened (the desktop application has a
 * single window), so the caller can show it in place instead.
 */
export function openOriginalWindow(title: string): OriginalTarget | null {
  let win: Window | null = null
  try {
    win = window.open('', '_blank')
  } catch {
    win = null
  }
  if (!win) return null
  try {
    const doc = win.document
    doc.title = title
    const pre = doc.createElement('pre')
    pre.setAttribute('style', ORIGINAL_TEXT_STYLE)
    doc.body.replaceChildren(pre)
    win.opener = null
    return (text) => {
      pre.textContent = text
    }
  } catch {
    win.close()
    return null
  }
}
