import type { LocationQuery, LocationQueryRaw } from 'vue-router'

/** Where a navigation may go: `true` lets it through, a location sends it elsewhere. */
export type GuardDecision = true | { path: string; query?: LocationQueryRaw }

export interface GuardTarget {
  path: string
  query: LocationQuery
}

export const SIGN_IN_PATH = '/webmail/login'
export const MAIL_PATH = '/webmail'

function firstValue(value: LocationQuery[string] | undefined): string | null {
  if (Array.isArray(value)) return value[0] ?? null
  return value ?? null
}

/** "/webmail/login/" is the same page as "/webmail/login". */
function normalisePath(path: string): string {
  return path.length > 1 && path.endsWith('/') ? path.slice(0, -1) : path
}

/** Where the root address and unknown addresses lead. */
export function homePath(signedIn: boolean): string {
  return signedIn ? MAIL_PATH : SIGN_IN_PATH
}

/**
 * Checked before every navigation; the first matching rule wins. The mail
 * view also takes a session handed over in an `autologin` query, which is
 * exactly the case where no session is stored yet, so such an address reaches
 * the mail view and the view decides.
 */
export function routeGuard(target: GuardTarget, signedIn: boolean): GuardDecision {
  const path = normalisePath(target.path)
  if (path.startsWith('/confidential/')) return true
  if (path === SIGN_IN_PATH) {
    const addingAccount = firstValue(target.query.add) === '1'
    return signedIn && !addingAccount ? { path: MAIL_PATH } : true
  }
  if (path.startsWith(MAIL_PATH)) {
    if (signedIn) return true
    if (firstValue(target.query.autologin) !== null) return true
    return { path: SIGN_IN_PATH }
  }
  return true
}

/** "/webmail/settings" is the mail view with its settings tool open. */
export function settingsRedirect(query: LocationQuery): GuardDecision {
  if (Object.prototype.hasOwnProperty.call(query, 'tool')) return true
  return { path: MAIL_PATH, query: { ...query, tool: 'settings' } }
}
