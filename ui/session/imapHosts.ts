/**
 * IMAP servers of well-known consumer mail domains, used to fill the server
 * field of a remote account from its address.
 */
const IMAP_HOSTS: Readonly<Record<string, string>> = Object.freeze({
  'gmail.com': 'imap.gmail.com',
  'googlemail.com': 'imap.gmail.com',
  'outlook.com': 'outlook.office365.com',
  'hotmail.com': 'outlook.office365.com',
  'live.com': 'outlook.office365.com',
  'yahoo.com': 'imap.mail.yahoo.com',
  'icloud.com': 'imap.mail.me.com',
  'aol.com': 'imap.aol.com',
  'gmx.de': 'imap.gmx.net',
  'web.de': 'imap.web.de',
  'fastmail.com': 'imap.fastmail.com',
})

/** The IMAP server for an address's domain (lower-cased part after "@"), or null when unknown. */
export function imapHostForAddress(email: string): string | null {
  const at = email.indexOf('@')
  if (at === -1) return null
  const domain = email.slice(at + 1).trim().toLowerCase()
  return Object.hasOwn(IMAP_HOSTS, domain) ? (IMAP_HOSTS[domain] ?? null) : null
}
