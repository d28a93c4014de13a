import { vi } from 'vitest'

/** One request as the fake service saw it. */
export interface SeenRequest {
  url: string
  /** Path and query, without the base address. */
  path: string
  method: string
  headers: Record<string, string>
  /** Parsed JSON body, the FormData itself, or undefined. */
  body: unknown
}

/** How the fake service answers one request. */
export type FakeReply =
  | { status?: number; json: unknown; headers?: Record<string, string> }
  | { status?: number; text: string; headers?: Record<string, string> }
  | { status?: number; bytes: Uint8Array[]; headers?: Record<string, string> }
  | { networkError: true }
  | { hang: true }

export const TEST_BASE = 'http://service.test'

function headerRecord(init: HeadersInit | undefined): Record<string, string> {
  const out: Record<string, string> = {}
  new Headers(init ?? {}).forEach((value, name) => {
    out[name.toLowerCase()] = value
  })
  return out
}

function bodyOf(body: BodyInit | null | undefined): unknown {
  if (body === undefined || body === null) return undefined
  if (body instanceof FormData) return body
  if (typeof body === 'string') return JSON.parse(body)
  return body
}

function respond(reply: Exclude<FakeReply, { networkError: true } | { hang: true }>): Response {
  const status = reply.status ?? 200
  if ('json' in reply) {
    return new Response(JSON.stringify(reply.json), {
      status,
      headers: { 'content-type': 'application/json', ...reply.headers },
    })
  }
  if ('text' in reply) return new Response(reply.text, { status, headers: reply.headers })
  const chunks = reply.bytes
  const stream = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(chunk)
      controller.close()
    },
  })
  return new Response(stream, { status, headers: reply.headers })
}

/**
 * Installs a fake `fetch` that answers from a queue (or a function of the
 * request) and records every request it receives.
 */
export function installFakeFetch(replies: FakeReply[] | ((request: SeenRequest) => FakeReply)) {
  const seen: SeenRequest[] = []
  const queue = Array.isArray(replies) ? [...replies] : null
  const fetchMock = vi.fn((input: RequestInfo | URL, init: RequestInit = {}) => {
    const url = String(input)
    const request: SeenRequest = {
      url,
      path: url.startsWith(TEST_BASE) ? url.slice(TEST_BASE.length) : url,
      method: (init.method ?? 'GET').toUpperCase(),
      headers: headerRecord(init.headers),
      body: bodyOf(init.body),
    }
    seen.push(request)
    const reply = queue ? queue.shift() : (replies as (request: SeenRequest) => FakeReply)(request)
    if (!reply) throw new Error(`No fake reply left for ${request.method} ${request.path}`)
    if ('networkError' in reply) return Promise.reject(new TypeError('Failed to fetch'))
    if ('hang' in reply) {
      return new Promise<Response>((_, reject) => {
        init.signal?.addEventListener('abort', () => reject(new DOMException('Aborted', 'AbortError')))
      })
    }
    return Promise.resolve(respond(reply))
  })
  vi.stubGlobal('fetch', fetchMock)
  return { seen, fetchMock }
}

/** A successful envelope. */
export function ok(data?: unknown, message?: string): FakeReply {
  const json: Record<string, unknown> = { success: true }
  if (data !== undefined) json.data = data
  if (message !== undefined) json.message = message
  return { json }
}
