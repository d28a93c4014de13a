import { readStorage, removeStorage, writeStorage } from '@/shell/storage'
import type { AuthUser } from './types'

function isUserRecord(value: unknown): value is AuthUser {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false
  const record = value as Record<string, unknown>
  return Boolean(record._id) && Boolean(record.type)
}

/**
 * Credentials of the active mailbox in local storage. The session code writes
 * "auth_token"; the other entries are honoured when present and cleared on
 * sign-out.
 */
export class TokenManager {
  static readonly TOKEN_KEY = 'auth_token'
  static readonly USER_KEY = 'auth_user'
  static readonly REFRESH_TOKEN_KEY = 'refresh_token'
  static readonly CSRF_TOKEN_KEY = 'csrf_token'
  /** Session-storage flag of the invitations prompt, cleared with the tokens. */
  static readonly INVITATIONS_MODAL_KEY = 'invitations_modal_shown'

  static setToken(token: string): void {
    writeStorage(TokenManager.TOKEN_KEY, token)
  }

  static getToken(): string | null {
    return readStorage(TokenManager.TOKEN_KEY)
  }

  static setRefreshToken(token: string): void {
    writeStorage(TokenManager.REFRESH_TOKEN_KEY, token)
  }

  static getRefreshToken(): string | null {
    return readStorage(TokenManager.REFRESH_TOKEN_KEY)
  }

  static removeRefreshToken(): void {
    removeStorage(TokenManager.REFRESH_TOKEN_KEY)
  }

  static setCsrfToken(token: string): void {
    writeStorage(TokenManager.CSRF_TOKEN_KEY, token)
  }

  static getCsrfToken(): string | null {
    return readStorage(TokenManager.CSRF_TOKEN_KEY)
  }

  static removeCsrfToken(): void {
    removeStorage(TokenManager.CSRF_TOKEN_KEY)
  }

  static removeToken(): void {
    removeStorage(TokenManager.TOKEN_KEY)
    removeStorage(TokenManager.USER_KEY)
    removeStorage(TokenManager.REFRESH_TOKEN_KEY)
    removeStorage(TokenManager.CSRF_TOKEN_KEY)
    removeStorage(TokenManager.INVITATIONS_MODAL_KEY, 'session')
    if (typeof window !== 'undefined') window.dispatchEvent(new Event('auth-change'))
  }

  /** Stores the user record; a token text or an incomplete record is refused. */
  static setUser(user: unknown): void {
    if (typeof user === 'string') {
      console.error('❌ CRITICAL: Attempted to store token string as user object!')
      throw new Error('Invalid user object - received string instead of object')
    }
    if (!isUserRecord(user)) {
      console.error('❌ CRITICAL: Invalid user object missing required fields!')
      throw new Error('Invalid user object - missing _id or type')
    }
    writeStorage(TokenManager.USER_KEY, JSON.stringify(user))
  }

  /** The stored user record; a corrupt entry clears every credential. */
  static getUser(): AuthUser | null {
    const raw = readStorage(TokenManager.USER_KEY)
    if (raw === null) return null
    let parsed: unknown
    try {
      parsed = JSON.parse(raw)
    } catch (cause) {
      console.error('❌ Error parsing user from localStorage:', cause)
      TokenManager.removeToken()
      return null
    }
    if (typeof parsed === 'string') {
      console.error('❌ CRITICAL: localStorage contains token string instead of user object!')
      TokenManager.removeToken()
      return null
    }
    if (!isUserRecord(parsed)) {
      console.error('❌ CRITICAL: Invalid user object in localStorage!')
      TokenManager.removeToken()
      return null
    }
    return parsed
  }

  static isAuthenticated(): boolean {
    return Boolean(TokenManager.getToken())
  }

  static setAuthData(token: string, user: unknown): void {
    TokenManager.setToken(token)
    TokenManager.setUser(user)
  }
}
