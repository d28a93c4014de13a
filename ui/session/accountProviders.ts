/** Where a further account comes from on the add-account page. */
export type AccountProvider = 'quorvel' | 'google' | 'microsoft' | 'other'

/** Providers whose mailbox is attached as a fetched remote account. */
export type RemoteProvider = Extract<AccountProvider, 'google' | 'other'>

export interface ProviderTile {
  provider: AccountProvider
  label: string
  letter: string
}

export const PROVIDER_TILES: readonly ProviderTile[] = Object.freeze([
  { provider: 'quorvel', label: 'Quorvel', letter: 'Q' },
  { provider: 'google', label: 'Google', letter: 'G' },
  { provider: 'microsoft', label: 'Microsoft', letter: 'M' },
  { provider: 'other', label: 'Other', letter: '@' },
])

export const GOOGLE_IMAP_HOST = 'imap.gmail.com'
export const DEFAULT_REMOTE_PORT = 993

/** A port field that does not hold a positive whole number means the default. */
export function normalisePort(value: unknown): number {
  const port = Math.floor(Number(typeof value === 'string' ? value.trim() || NaN : value))
  return Number.isFinite(port) && port >= 1 ? port : DEFAULT_REMOTE_PORT
}
