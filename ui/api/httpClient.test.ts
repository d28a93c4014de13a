import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ApiError } from './errors'
import { HttpClient, type HttpMethod } from './httpClient'
import { installFakeFetch, ok, TEST_BASE } from './testing/fakeFetch'

const toastError = vi.hoisted(() => vi.fn())
vi.mock('@/shell/useToasts', () => ({ useToasts: () => ({ error: toastError }) }))

const navigateTo = vi.hoisted(() => vi.fn())
vi.mock('./navigation', () => ({ navigateTo }))

const client = new HttpClient(TEST_BASE)

function wakeups(): { count: () => number; stop: () => void } {
  let count = 0
  const listener = () => {
    count += 1
  }
  window.addEventListener('api:wakeup', listener)
  return { count: () => count, stop: () => window.removeEventListener('api:wakeup', listener) }
}

async function failure(promise: Promise<unknown>): Promise<ApiError> {
  try {
    await promise
  } catch (error) {
    expect(error).toBeInstanceOf(ApiError)
    return error as ApiError
  }
  throw new Error('expected the request to fail')
}

beforeEach(() => {
  localStorage.clear()
  sessionStorage.clear()
  toastError.mockReset()
  navigateTo.mockReset()
})

afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

describe('request headers and body', () => {
  beforeEach(() => {
    localStorage.setItem('auth_token', 'tok-1')
    localStorage.setItem('csrf_token', 'csrf-1')
    localStorage.setItem('auth_user', JSON.stringify({ _id: 'u1', type: 'mailbox', language: 'de' }))
  })

  it.each<[HttpMethod, boolean]>([
    ['GET', false],
    ['POST', true],
    ['PUT', true],
    ['PATCH', true],
    ['DELETE', true],
  ])('%s carries the bearer and language, and the CSRF token only on writes', async (method, write) => {
    const { seen } = installFakeFetch([ok({})])
    await client.request('/api/x', { method, body: method === 'GET' ? undefined : { a: 1 } })
    const [request] = seen
    expect(request.url).toBe(`${TEST_BASE}/api/x`)
    expect(request.method).toBe(method)
    expect(request.headers.authorization).toBe('Bearer tok-1')
    expect(request.headers['accept-language']).toBe('de')
    expect(request.headers['x-csrf-token']).toBe(write ? 'csrf-1' : undefined)
    expect(request.headers['content-type']).toBe(write ? 'application/json' : undefined)
    expect(request.body).toEqual(write ? { a: 1 } : undefined)
  })

  it('sends form data unchanged and leaves its content type to the web view', async () => {
    const { seen } = installFakeFetch([ok({})])
    const form = new FormData()
    form.append('file', new Blob(['x']), 'x.txt')
    await client.request('/api/upload', { method: 'POST', body: form })
    expect(seen[0].body).toBe(form)
    expect(seen[0].headers['content-type']).toBeUndefined()
  })

  it('sends no credentials that are not stored, and no language from an invalid user record', async () => {
    localStorage.clear()
    localStorage.setItem('auth_user', JSON.stringify({ _id: 'u1', language: 'de' }))
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const { seen } = installFakeFetch([ok({})])
    await client.post('/api/x', {})
    expect(seen[0].headers.authorization).toBeUndefined()
    expect(seen[0].headers['x-csrf-token']).toBeUndefined()
    expect(seen[0].headers['accept-language']).toBeUndefined()
  })
})

describe('time-outs and network failures', () => {
  it('repeats a timed-out GET once, then fails with "Request timed out" and no wake-up', async () => {
    vi.useFakeTimers()
    const events = wakeups()
    const { fetchMock } = installFakeFetch([{ hang: true }, { hang: true }])
    const pending = failure(client.get('/api/slow'))
    await vi.advanceTimersByTimeAsync(30000)
    expect(fetchMock).toHaveBeenCalledTimes(2)
    await vi.advanceTimersByTimeAsync(30000)
    const error = await pending
    expect(error.message).toBe('Request timed out')
    expect(error.statusCode).toBeUndefined()
    expect(events.count()).toBe(0)
    events.stop()
  })

  it('returns the answer of the repeated GET after a network failure', async () => {
    const { fetchMock } = installFakeFetch([{ networkError: true }, ok({ n: 1 })])
    await expect(client.get('/api/x')).resolves.toEqual({ success: true, data: { n: 1 } })
    expect(fetchMock).toHaveBeenCalledTimes(2)
  })

  it.each<[string, HttpMethod, { networkError: true } | { hang: true }, string]>([
    ['network failure', 'PUT', { networkError: true }, 'Network error or server unavailable'],
    ['time-out', 'POST', { hang: true }, 'Request timed out'],
  ])('a write with a %s is not repeated and raises one api:wakeup', async (_, method, reply, message) => {
    vi.useFakeTimers()
    const events = wakeups()
    const { fetchMock } = installFakeFetch([reply])
    const pending = failure(client.request('/api/x', { method, body: {} }))
    await vi.advanceTimersByTimeAsync(30000)
    const error = await pending
    expect(error.message).toBe(message)
    expect(fetchMock).toHaveBeenCalledTimes(1)
    expect(events.count()).toBe(1)
    events.stop()
  })

  it('a read-only POST without an answer fails without repeat or wake-up, so the view keeps what it shows', async () => {
    const events = wakeups()
    const { fetchMock } = installFakeFetch([{ networkError: true }])
    const error = await failure(client.request('/api/search', { method: 'POST', body: { q: 'x' }, readOnly: true }))
    expect(error.message).toBe('Network error or server unavailable')
    expect(error.statusCode).toBeUndefined()
    expect(fetchMock).toHaveBeenCalledTimes(1)
    expect(events.count()).toBe(0)
    events.stop()
  })

  it('treats an answer that is not JSON as an unavailable server, without repeat or wake-up', async () => {
    const events = wakeups()
    const { fetchMock } = installFakeFetch([{ status: 200, text: '<html>proxy error</html>' }])
    const error = await failure(client.get('/api/x'))
    expect(error.message).toBe('Network error or server unavailable')
    expect(error.statusCode).toBeUndefined()
    expect(fetchMock).toHaveBeenCalledTimes(1)
    expect(events.count()).toBe(0)
    events.stop()
  })
})

describe('status errors', () => {
  it.each([
    [{ error: { message: 'From error', details: { code: 'x' } }, message: 'From envelope' }, 'From error', { code: 'x' }],
    [{ message: 'From envelope' }, 'From envelope', undefined],
    [{}, 'Request failed', undefined],
  ])('takes the message from the error, else the envelope, else a fixed text (%#)', async (json, message, details) => {
    installFakeFetch([{ status: 422, json }])
    const error = await failure(client.get('/api/x'))
    expect(error).toMatchObject({ message, statusCode: 422, details, name: 'ApiError' })
  })

  it('does not sign out on a 403 that mentions an invalid token', async () => {
    localStorage.setItem('auth_token', 'tok-a')
    installFakeFetch([{ status: 403, json: { success: false, message: 'Invalid token scope' } }])
    const error = await failure(client.get('/api/x'))
    expect(error.statusCode).toBe(403)
    expect(localStorage.getItem('auth_token')).toBe('tok-a')
    expect(navigateTo).not.toHaveBeenCalled()
  })
})

describe('rate limiting', () => {
  it('shows one toast for several limited answers within 5 s, with the title matching the cause', async () => {
    vi.useFakeTimers()
    installFakeFetch([
      { status: 429, json: { message: 'Too many login attempts for this address' } },
      { status: 429, json: { message: 'Slow down' } },
      { status: 429, text: 'busy' },
    ])
    const first = await failure(client.post('/api/mail/auth/login', {}))
    const second = await failure(client.get('/api/x'))
    expect([first.message, first.statusCode]).toEqual(['Too many login attempts for this address', 429])
    expect([second.message, second.statusCode]).toEqual(['Slow down', 429])
    expect(toastError).toHaveBeenCalledTimes(1)
    expect(toastError).toHaveBeenCalledWith('Rate Limit Exceeded', 'Too many login attempts for this address', 8000)

    await vi.advanceTimersByTimeAsync(5000)
    const third = await failure(client.get('/api/x'))
    expect(third.message).toBe('Too many requests. Please try again later.')
    expect(toastError).toHaveBeenCalledTimes(2)
    expect(toastError).toHaveBeenLastCalledWith('Too Many Requests', 'Too many requests. Please try again later.', 8000)
    await vi.advanceTimersByTimeAsync(5000)
  })
})

describe('expired session', () => {
  const alice = { email: 'alice@q.test', token: 'tok-a', name: 'alice', domain: 'q.test', mailboxId: 'm1', domainId: '' }
  const bob = { email: 'bob@q.test', token: 'tok-b', name: 'bob', domain: 'q.test', mailboxId: 'm2', domainId: '' }

  function signIn(accounts: object[], active: string, token: string): void {
    localStorage.setItem('webmail_accounts', JSON.stringify(accounts))
    localStorage.setItem('webmail_active_email', active)
    localStorage.setItem('webmail_token', token)
    localStorage.setItem('auth_token', token)
    localStorage.setItem('webmail_user', JSON.stringify({ email: active }))
    localStorage.setItem('refresh_token', 'r')
    sessionStorage.setItem('invitations_modal_shown', '1')
  }

  const expired = { status: 401, json: { success: false, error: { message: 'Token expired' } } }

  it('moves to the next signed-in account when the active token expires', async () => {
    signIn([alice, bob], alice.email, alice.token)
    installFakeFetch([expired])
    const error = await failure(client.get('/api/x'))
    expect([error.message, error.statusCode]).toEqual(['Token expired', 401])
    expect(JSON.parse(localStorage.getItem('webmail_accounts')!)).toEqual([bob])
    expect(localStorage.getItem('webmail_active_email')).toBe(bob.email)
    expect(localStorage.getItem('webmail_token')).toBe(bob.token)
    expect(localStorage.getItem('auth_token')).toBe(bob.token)
    expect(localStorage.getItem('refresh_token')).toBeNull()
    expect(sessionStorage.getItem('invitations_modal_shown')).toBeNull()
    expect(navigateTo).toHaveBeenCalledWith('/webmail')
  })

  it('goes to sign-in and clears the session when the last account is rejected', async () => {
    signIn([alice], alice.email, alice.token)
    installFakeFetch([{ status: 401, json: { success: false, message: 'Invalid token' } }])
    await failure(client.get('/api/x'))
    for (const key of ['webmail_accounts', 'webmail_active_email', 'webmail_token', 'webmail_user', 'auth_token']) {
      expect(localStorage.getItem(key)).toBeNull()
    }
    expect(navigateTo).toHaveBeenCalledWith('/webmail/login')
  })

  it('goes to sign-in when the stored account list is unreadable', async () => {
    signIn([alice], alice.email, alice.token)
    localStorage.setItem('webmail_accounts', '{broken')
    installFakeFetch([expired])
    await failure(client.get('/api/x'))
    expect(localStorage.getItem('webmail_accounts')).toBeNull()
    expect(navigateTo).toHaveBeenCalledWith('/webmail/login')
  })

  it('drops only the rejected account when several requests fail together', async () => {
    signIn([alice, bob, { ...bob, email: 'carol@q.test', token: 'tok-c' }], alice.email, alice.token)
    installFakeFetch([expired, expired, expired])
    await Promise.all([failure(client.get('/api/a')), failure(client.get('/api/b')), failure(client.get('/api/c'))])
    const emails = (JSON.parse(localStorage.getItem('webmail_accounts')!) as Array<{ email: string }>).map((a) => a.email)
    expect(emails).toEqual(['bob@q.test', 'carol@q.test'])
    expect(localStorage.getItem('webmail_active_email')).toBe(bob.email)
    expect(localStorage.getItem('auth_token')).toBe(bob.token)
    expect(navigateTo).toHaveBeenCalledTimes(1)
  })

  it('ignores a 401 whose message is about something else', async () => {
    signIn([alice, bob], alice.email, alice.token)
    installFakeFetch([{ status: 401, json: { success: false, message: 'Wrong password' } }])
    await failure(client.post('/api/x', {}))
    expect(localStorage.getItem('auth_token')).toBe(alice.token)
    expect(navigateTo).not.toHaveBeenCalled()
  })
})
