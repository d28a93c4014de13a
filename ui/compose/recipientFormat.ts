/**
 * Writes recipients the way the service takes them: `"Name" <address>` or the
 * bare address, joined by ", ".
 */
import { parseAddress, type Recipient, type RecipientInput } from './addressParser'

// C0 and C1 control characters, DEL, and the Unicode line and paragraph separators.
const CONTROL_CHARS = /[\u0000-\u001f\u007f-\u009f\u2028\u2029]/g

/**
 * Names come from received mail. A double quote or a trailing backslash would
 * end the quoted name early and change how the service splits the list, and a
 * line break would reach a mail header, so those never pass.
 */
function safeName(name: string): string {
  return name.replace(/"/g, "'").replace(/\\/g, '').replace(CONTROL_CHARS, '').trim()
}

export function formatRecipient(recipient: Recipient): string {
  const name = recipient.name ? safeName(recipient.name) : ''
  return name ? `"${name}" <${recipient.email}>` : recipient.email
}

/**
 * The service's recipient text for a list of chips or texts. Each element's
 * address goes through the lenient parser; one that does not parse is left
 * out. A chip's own name wins over a name parsed from its address text.
 */
export function formatRecipients(list: readonly RecipientInput[] | null | undefined): string {
  if (!list) return ''
  const parts: string[] = []
  for (const element of list) {
    const text = typeof element === 'string' ? element : typeof element?.email === 'string' ? element.email : ''
    const parsed = parseAddress(text)
    if (!parsed) continue
    const ownName = typeof element === 'object' && typeof element.name === 'string' ? element.name : ''
    const name = ownName || parsed.name || ''
    parts.push(formatRecipient(name ? { email: parsed.email, name } : { email: parsed.email }))
  }
  return parts.join(', ')
}

/** The recipient text, or undefined for an empty list so Cc and Bcc are left out of a request. */
export function optionalRecipients(list: readonly RecipientInput[] | null | undefined): string | undefined {
  const text = formatRecipients(list)
  return text === '' ? undefined : text
}

/** The plain addresses of a list, joined by ", ", for toasts and notices. */
export function recipientAddresses(list: readonly Recipient[] | null | undefined): string {
  return (list ?? []).map((recipient) => recipient.email).join(', ')
}
