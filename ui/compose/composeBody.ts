/**
 * Changes of a message body that the compose window makes on the user's
 * behalf: signatures, AI text. They work on the body's HTML; the editor then
 * loads the result.
 */
import { SIGNATURE_END, SIGNATURE_START } from './editor/signatureBlot'

const EMPTY_LINE = '<p><br></p>'

/**
 * The signature a new message starts with. It is not marked, so a later pick
 * in the signature menu leaves it alone.
 */
export function withAutomaticSignature(body: string, signature: string | undefined): string {
  const trimmed = (signature ?? '').trim()
  if (!trimmed || body.includes(trimmed)) return body
  return body.trim() ? `${body}${EMPTY_LINE}${EMPTY_LINE}${trimmed}` : trimmed
}

/**
 * The body without any marked signature block, trimmed. The empty line that
 * a pick put before its block goes with it, so picking again and again does
 * not pile up empty lines.
 */
export function withoutMarkedSignature(body: string): string {
  let rest = body
  for (;;) {
    const start = rest.indexOf(SIGNATURE_START)
    if (start < 0) break
    const end = rest.indexOf(SIGNATURE_END, start + SIGNATURE_START.length)
    let before = rest.slice(0, start)
    if (before.endsWith(EMPTY_LINE)) before = before.slice(0, -EMPTY_LINE.length)
    rest = end < 0 ? before : before + rest.slice(end + SIGNATURE_END.length)
  }
  return rest.trim()
}

/** The body with the picked signature as its only marked block, at the end. */
export function withPickedSignature(body: string, signatureHtml: string): string {
  const rest = withoutMarkedSignature(body)
  return `${rest ? `${rest}${EMPTY_LINE}` : ''}${SIGNATURE_START}${signatureHtml}${SIGNATURE_END}`
}

/** AI text added after what is written. */
export function withAppendedHtml(body: string, html: string): string {
  return `${body}${EMPTY_LINE}${html}`
}
