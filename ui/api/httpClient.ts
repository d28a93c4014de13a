import { useToasts } from '@/shell/useToasts'
import { ApiError } from './errors'
import { handleExpiredSession } from './expiredSession'
import { TokenManager } from './tokenManager'
import type { ApiEnvelope } from './types'

export type HttpMethod = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE'

export interface RequestOptions {
  method?: HttpMethod
  headers?: Record<string, string>
  /** A JSON value, or multipart form data sent as it is. */
  body?: unknown
  /** Set on the single repeat of a failed read. */
  isRetry?: boolean
  /**
   * A POST that only reads (a search): when it gets no answer nothing can be
   * stale, so the view is not rebuilt and keeps what it shows.
   */
  readOnly?: boolean
}

export const REQUEST_TIMEOUT_MS = 30000
export const RATE_LIMIT_TOAST_GUARD_MS = 5000
const RATE_LIMIT_TOAST_DURATION_MS = 8000

const WRITE_METHODS: ReadonlySet<string> = new Set(['POST', 'PUT', 'DELETE', 'PATCH'])

const TOO_MANY_REQUESTS = 'Too many requests. Please try again later.'
const TOO_MANY_LOGINS = 'Too many login attempts. Please try again later.'
const TIMED_OUT = 'Request timed out'
const UNAVAILABLE = 'Network error or server unavailable'

/** Application-wide: several requests limited at once show one toast. */
let rateLimitToastBlocked = false

function showRateLimitToast(title: string, message: string): void {
  if (rateLimitToastBlocked) return
  rateLimitToastBlocked = true
  setTimeout(() => {
    rateLimitToastBlocked = false
  }, RATE_LIMIT_TOAST_GUARD_MS)
  try {
    useToasts().error(title, message, RATE_LIMIT_TOAST_DURATION_MS)
  } catch (cause) {
    console.error('Failed to show the rate-limit notice:', cause)
  }
}

function serviceMessage(envelope: ApiEnvelope | null): string | undefined {
  const fromError = envelope?.error?.message
  if (typeof fromError === 'string' && fromError) return fromError
  const fromEnvelope = envelope?.message
  if (typeof fromEnvelope === 'string' && fromEnvelope) return fromEnvelope
  return undefined
}

function rejectsToken(envelope: ApiEnvelope | null): boolean {
  const candidates = [envelope?.error?.message, envelope?.message]
  return candidates.some(
    (text) => typeof text === 'string' && (text.includes('Invalid token') || text.includes('Token expired')),
  )
}

function rateLimitError(envelope: ApiEnvelope | null): ApiError {
  const message = serviceMessage(envelope)
  const aboutSignIn =
    message !== undefined && (message.includes('login attempt') || message.includes('password reset'))
  const title = aboutSignIn ? 'Rate Limit Exceeded' : 'Too Many Requests'
  const text = message ?? (aboutSignIn ? TOO_MANY_LOGINS : TOO_MANY_REQUESTS)
  showRateLimitToast(title, text)
  return new ApiError(text, 429)
}

function parseEnvelope(text: string): ApiEnvelope | null {
  try {
    const parsed: unknown = JSON.parse(text)
    return typeof parsed === 'object' && parsed !== null ? (parsed as ApiEnvelope) : null
  } catch {
    return null
  }
}

/**
 * The one way the interface talks to the mail service: adds the credentials,
 * bounds every request in time, repeats a failed read once and turns every
 * failure into an `ApiError`.
 */
export class HttpClient {
  readonly baseUrl: string

  constructor(baseUrl: string) {
    this.baseUrl = baseUrl
  }

  private buildHeaders(method: HttpMethod, extra: Record<string, string>): Record<string, string> {
    const headers: Record<string, string> = {}
    const token = TokenManager.getToken()
    if (token) headers.Authorization = `Bearer ${token}`
    const csrf = TokenManager.getCsrfToken()
    if (csrf && WRITE_METHODS.has(method)) headers['X-CSRF-Token'] = csrf
    const user = TokenManager.getUser()
    if (user && typeof user.language === 'string' && user.language) headers['Accept-Language'] = user.language
    return { ...headers, ...extra }
  }

  async request<T = unknown>(path: string, options: RequestOptions = {}): Promise<ApiEnvelope<T>> {
    const method: HttpMethod = options.method ?? 'GET'
    const headers = this.buildHeaders(method, options.headers ?? {})
    const bearer = headers.Authorization
    const sentToken = bearer?.startsWith('Bearer ') ? bearer.slice('Bearer '.length) : null

    let body: BodyInit | undefined
    if (options.body instanceof FormData) {
      body = options.body
    } else if (options.body !== undefined && method !== 'GET') {
      // Browsers refuse a body on GET; reads carry their input in the query.
      body = JSON.stringify(options.body)
      headers['Content-Type'] = 'application/json'
    }

    const controller = new AbortController()
    let timedOut = false
    const timer = setTimeout(() => {
      timedOut = true
      controller.abort()
    }, REQUEST_TIMEOUT_MS)

    try {
      const response = await fetch(`${this.baseUrl}${path}`, {
        method,
        headers,
        body,
        signal: controller.signal,
      })
      const text = await response.text()
      const envelope = parseEnvelope(text)

      if (response.status === 429) throw rateLimitError(envelope)
      if (envelope === null) throw new ApiError(UNAVAILABLE)

      if (!response.ok) {
        if (response.status === 401 && rejectsToken(envelope)) handleExpiredSession(sentToken)
        throw new ApiError(serviceMessage(envelope) ?? 'Request failed', response.status, envelope.error?.details)
      }
      return envelope as ApiEnvelope<T>
    } catch (cause) {
      if (cause instanceof ApiError) throw cause
      if (!options.isRetry && !options.readOnly) {
        if (method === 'GET') {
          clearTimeout(timer)
          return this.request<T>(path, { ...options, isRetry: true })
        }
        window.dispatchEvent(new Event('api:wakeup'))
      }
      throw new ApiError(timedOut ? TIMED_OUT : UNAVAILABLE)
    } finally {
      clearTimeout(timer)
    }
  }

  get<T = unknown>(path: string): Promise<ApiEnvelope<T>> {
    return this.request<T>(path, { method: 'GET' })
  }

  delete<T = unknown>(path: string): Promise<ApiEnvelope<T>> {
    return this.request<T>(path, { method: 'DELETE' })
  }

  post<T = unknown>(path: string, body?: unknown): Promise<ApiEnvelope<T>> {
    return this.request<T>(path, { method: 'POST', body })
  }

  put<T = unknown>(path: string, body?: unknown): Promise<ApiEnvelope<T>> {
    return this.request<T>(path, { method: 'PUT', body })
  }

  patch<T = unknown>(path: string, body?: unknown): Promise<ApiEnvelope<T>> {
    return this.request<T>(path, { method: 'PATCH', body })
  }
}
