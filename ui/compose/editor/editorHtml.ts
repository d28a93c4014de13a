/**
 * Moving HTML in and out of an editor. Markup that enters comes from drafts,
 * restored windows, signatures, templates or AI answers: it is cleaned by the
 * message view's sanitizer and loaded through the editor's own conversion,
 * which parses it in an inert document, so nothing in it runs or loads before
 * the editor has rebuilt it from its own formats.
 */
import type Quill from 'quill'
import { sanitizeMessageHtml } from '@/reader/messageSanitizer'
import { wrapMarkedSignatures } from './signatureBlot'

/** The markup that may enter an editor: cleaned, with marked signatures as blocks. */
export function cleanEditorHtml(html: string | null | undefined): string {
  const doc = document.implementation.createHTMLDocument('')
  // Parsing into an inert document runs no handlers and fetches nothing.
  const parsed = new DOMParser().parseFromString(html ?? '', 'text/html')
  wrapMarkedSignatures(parsed)
  const container = doc.createElement('div')
  container.append(sanitizeMessageHtml(parsed.body.innerHTML))
  return container.innerHTML
}

/** Replaces the editor's content with the given markup; returns the editor's own HTML of it. */
export function importHtml(quill: Quill, html: string | null | undefined, source: 'api' | 'silent' = 'api'): string {
  const delta = quill.clipboard.convert({ html: cleanEditorHtml(html), text: '' })
  quill.setContents(delta, source)
  return readEditorHtml(quill)
}

const BLOCK_BEFORE = /(?:<\/?(?:p|li|ol|ul|h[1-6]|blockquote|div|pre)\b[^>]*>|<br\s*\/?>)$/i
const BLOCK_AFTER = /^(?:<\/?(?:p|li|ol|ul|h[1-6]|blockquote|div|pre)\b|<br\b)/i

/**
 * The editor writes every space of the text as a non-breaking one; mail with
 * such text never wraps in the recipient's client. Single spaces become plain
 * ones again except at the edge of a line, where a plain space would vanish;
 * runs keep every other space non-breaking so they still show.
 */
export function restoreSpaces(html: string): string {
  return html.replace(/(?:&nbsp;)+/g, (run: string, offset: number, whole: string) => {
    const count = run.length / 6
    const rest = whole.slice(offset + run.length)
    const lineStart = offset === 0 || BLOCK_BEFORE.test(whole.slice(Math.max(0, offset - 200), offset))
    const lineEnd = rest === '' || BLOCK_AFTER.test(rest)
    if (count === 1) return lineStart || lineEnd ? '&nbsp;' : ' '
    let out = ''
    for (let i = 0; i < count; i++) out += i % 2 === 0 ? '&nbsp;' : ' '
    if (out.endsWith(' ') && lineEnd) out = `${out.slice(0, -1)}&nbsp;`
    return out
  })
}

/** Empty lines as the editor writes them collapse to nothing in a mail reader. */
function keepEmptyLines(html: string): string {
  return html.replace(/<(p|li|h[1-6]|blockquote|pre)(\s[^>]*)?><\/\1>/gi, '<$1$2><br></$1>')
}

/** The editor's content as HTML; the empty text when nothing was written. */
export function readEditorHtml(quill: Quill): string {
  if (quill.getLength() <= 1) return ''
  return keepEmptyLines(restoreSpaces(quill.getSemanticHTML(0, quill.getLength())))
}
