/**
 * Turns an account dropped in the account list into the move the store
 * makes: onto another account it takes that account's place, onto the
 * trailing slot (the add-account button) it goes last. A drop without a
 * target, onto itself or of an address that is not listed moves nothing.
 */
export const TRAILING_SLOT = Symbol('trailing-slot')

export type DropTarget = string | typeof TRAILING_SLOT | null

export interface AccountMove {
  from: number
  to: number
}

export function accountMoveForDrop(
  accounts: readonly { email: string }[],
  draggedEmail: string,
  target: DropTarget,
): AccountMove | null {
  const from = accounts.findIndex((account) => account.email === draggedEmail)
  if (from === -1 || target === null) return null
  const to =
    target === TRAILING_SLOT ? accounts.length - 1 : accounts.findIndex((account) => account.email === target)
  if (to === -1 || to === from) return null
  return { from, to }
}
