import { beforeEach, describe, expect, it, vi } from 'vitest'
import { TokenManager } from './tokenManager'

function seedCredentials(): void {
  localStorage.setItem('auth_token', 't')
  localStorage.setItem('refresh_token', 'r')
  localStorage.setItem('csrf_token', 'c')
  sessionStorage.setItem('invitations_modal_shown', '1')
}

function credentialsLeft(): Array<string | null> {
  return [
    localStorage.getItem('auth_token'),
    localStorage.getItem('auth_user'),
    localStorage.getItem('refresh_token'),
    localStorage.getItem('csrf_token'),
    sessionStorage.getItem('invitations_modal_shown'),
  ]
}

beforeEach(() => {
  localStorage.clear()
  sessionStorage.clear()
})

describe('TokenManager', () => {
  it('removeToken clears every credential and announces the change', () => {
    seedCredentials()
    localStorage.setItem('auth_user', '{}')
    const listener = vi.fn()
    window.addEventListener('auth-change', listener)
    TokenManager.removeToken()
    window.removeEventListener('auth-change', listener)
    expect(credentialsLeft()).toEqual([null, null, null, null, null])
    expect(listener).toHaveBeenCalledTimes(1)
  })

  const missingLine = '❌ CRITICAL: Invalid user object missing required fields!'
  const missingThrown = 'Invalid user object - missing _id or type'

  it.each<[string, unknown, string, string]>([
    [
      'a token text',
      'eyJ.abc.def',
      '❌ CRITICAL: Attempted to store token string as user object!',
      'Invalid user object - received string instead of object',
    ],
    ['a record without type', { _id: 'u1' }, missingLine, missingThrown],
    ['a record without _id', { type: 'mailbox' }, missingLine, missingThrown],
  ])('setUser refuses %s and stores nothing', (_, value, consoleLine, thrown) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {})
    expect(() => TokenManager.setUser(value)).toThrow(thrown)
    expect(log).toHaveBeenCalledWith(consoleLine)
    expect(localStorage.getItem('auth_user')).toBeNull()
  })

  it('setAuthData stores the token and a valid user, which getUser returns', () => {
    TokenManager.setAuthData('tok', { _id: 'u1', type: 'mailbox', language: 'de' })
    expect(TokenManager.getToken()).toBe('tok')
    expect(TokenManager.isAuthenticated()).toBe(true)
    expect(TokenManager.getUser()).toEqual({ _id: 'u1', type: 'mailbox', language: 'de' })
  })

  it.each([
    [
      'a token text',
      JSON.stringify('eyJ.abc'),
      '❌ CRITICAL: localStorage contains token string instead of user object!',
    ],
    ['a record without type', JSON.stringify({ _id: 'u1' }), '❌ CRITICAL: Invalid user object in localStorage!'],
    ['a list', JSON.stringify([1]), '❌ CRITICAL: Invalid user object in localStorage!'],
    ['unparseable text', '{nope', '❌ Error parsing user from localStorage:'],
  ])('getUser meets %s by clearing the credentials', (_, stored, consoleLine) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {})
    seedCredentials()
    localStorage.setItem('auth_user', stored)
    expect(TokenManager.getUser()).toBeNull()
    expect(log.mock.calls[0][0]).toBe(consoleLine)
    expect(credentialsLeft()).toEqual([null, null, null, null, null])
  })

  it('getUser without an entry gives nothing and keeps the token', () => {
    localStorage.setItem('auth_token', 't')
    expect(TokenManager.getUser()).toBeNull()
    expect(TokenManager.getToken()).toBe('t')
  })
})
