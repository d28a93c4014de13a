/**
 * The writing aids of the inline reply: a link, an emoji and the mailbox's
 * signature put in at the cursor.
 */
import type Quill from 'quill'

const INSERTABLE_LINK = /^(?:https?:\/\/|mailto:|tel:)/i

/** Only web, mail and phone addresses become links: anything else could run or open something when clicked. */
export function isInsertableLink(address: string): boolean {
  const trimmed = address.trim()
  const scheme = INSERTABLE_LINK.exec(trimmed)
  if (!scheme || /[\u0000-\u0020\u007f]/.test(trimmed)) return false
  return trimmed.length > scheme[0].length
}

function cursor(quill: Quill, fallback: 'start' | 'end'): number {
  const range = quill.getSelection()
  if (range) return range.index
  return fallback === 'start' ? 0 : Math.max(0, quill.getLength() - 1)
}

export function insertLink(quill: Quill, address: string): void {
  const url = address.trim()
  const at = cursor(quill, 'start')
  quill.insertText(at, url, { link: url }, 'user')
  quill.setSelection(at + url.length, 0, 'silent')
}

export function insertEmoji(quill: Quill): void {
  const at = cursor(quill, 'start')
  quill.insertText(at, '🙂', 'user')
  quill.setSelection(at + 2, 0, 'silent')
}

export function insertSignature(quill: Quill, address: string): void {
  const at = cursor(quill, 'end')
  const text = `\n\n— ${address}\n`
  quill.insertText(at, text, 'user')
  quill.setSelection(at + text.length, 0, 'silent')
}
