import { apiBase } from './apiBase'
import { HttpClient, type HttpMethod } from './httpClient'
import type { ApiEnvelope, QueryRecord } from './types'

/**
 * Turns a record into a URL query: entries in their order, null, absent and
 * empty values left out, 0 and false kept. Returns "" when nothing is left.
 */
export function buildQueryParams(params: QueryRecord = {}): string {
  const search = new URLSearchParams()
  for (const [key, value] of Object.entries(params)) {
    if (value === null || value === undefined || value === '') continue
    search.append(key, String(value))
  }
  const query = search.toString()
  return query ? `?${query}` : ''
}

/** Base of the operation catalogue: one transport and thin request helpers. */
export class BaseApiService {
  readonly http: HttpClient

  constructor(baseUrl?: string) {
    this.http = new HttpClient(baseUrl ?? apiBase())
  }

  buildQueryParams(params: QueryRecord = {}): string {
    return buildQueryParams(params)
  }

  makeRequest<T = unknown>(method: HttpMethod, path: string, body?: unknown): Promise<ApiEnvelope<T>> {
    return this.http.request<T>(path, body === undefined ? { method } : { method, body })
  }

  get<T = unknown>(path: string): Promise<ApiEnvelope<T>> {
    return this.makeRequest<T>('GET', path)
  }

  post<T = unknown>(path: string, body?: unknown): Promise<ApiEnvelope<T>> {
    return this.makeRequest<T>('POST', path, body)
  }

  patch<T = unknown>(path: string, body?: unknown): Promise<ApiEnvelope<T>> {
    return this.makeRequest<T>('PATCH', path, body)
  }

  put<T = unknown>(path: string, body?: unknown): Promise<ApiEnvelope<T>> {
    return this.makeRequest<T>('PUT', path, body)
  }

  delete<T = unknown>(path: string): Promise<ApiEnvelope<T>> {
    return this.makeRequest<T>('DELETE', path)
  }

  postForm<T = unknown>(path: string, form: FormData): Promise<ApiEnvelope<T>> {
    return this.makeRequest<T>('POST', path, form)
  }
}
