/**
 * Names the address book of seen addresses knows, for showing recipients by
 * name in Sent and Drafts. The book registers its lookup here when it is
 * created; until then recipients without a written name show their address.
 */
export type RecipientNameLookup = (address: string) => string | undefined

let lookup: RecipientNameLookup | null = null

export function registerRecipientNames(target: RecipientNameLookup): () => void {
  lookup = target
  return () => {
    if (lookup === target) lookup = null
  }
}

/** The book's name for an address (compared case-insensitively), if it has one. */
export function recipientName(address: string): string | undefined {
  if (!lookup || !address) return undefined
  try {
    const name = lookup(address.trim().toLowerCase())
    return typeof name === 'string' && name.trim() !== '' ? name.trim() : undefined
  } catch {
    return undefined
  }
}
