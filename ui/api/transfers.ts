import { ApiError } from './errors'
import { TokenManager } from './tokenManager'
import type { ApiEnvelope, TransferProgress } from './types'

/**
 * Helpers of the direct requests (downloads, raw source, exports, the mbox
 * upload). They bypass the transport on purpose: large bodies must not be cut
 * off by its time-out or sent twice by its retry, and a failed download must
 * not end the session.
 */

/** Only the bearer header, when a token is stored. */
export function bearerHeaders(): Record<string, string> {
  const token = TokenManager.getToken()
  return token ? { Authorization: `Bearer ${token}` } : {}
}

/**
 * `fetch` for the direct requests: a network failure keeps the web view's own
 * explanation but arrives as the client's one failure type.
 */
export async function directFetch(url: string, init: RequestInit): Promise<Response> {
  try {
    return await fetch(url, init)
  } catch (cause) {
    throw new ApiError(cause instanceof Error && cause.message ? cause.message : String(cause))
  }
}

/** The `filename` of a content-disposition header, matched case-insensitively. */
export function filenameFromDisposition(header: string | null): string | null {
  if (!header) return null
  const match = /filename\s*=\s*"?([^";]+)"?/i.exec(header)
  const name = match?.[1]?.trim()
  return name ? name : null
}

function fraction(done: number, total: number): number {
  return total > 0 ? Math.min(1, done / total) : 0
}

/**
 * Reads a download body, reporting progress per chunk when the body can be
 * streamed and once at the end otherwise.
 */
export async function readBodyWithProgress(
  response: Response,
  fallbackType: string,
  onProgress?: TransferProgress,
): Promise<Blob> {
  const type = response.headers.get('content-type') || fallbackType
  const expected = Number(response.headers.get('content-length')) || 0
  const reader = response.body?.getReader()
  if (!reader) {
    const whole = await response.blob()
    const blob = whole.type === type ? whole : new Blob([whole], { type })
    onProgress?.(1, blob.size, blob.size)
    return blob
  }
  const chunks: Uint8Array[] = []
  let received = 0
  for (;;) {
    const { done, value } = await reader.read()
    if (done) break
    if (!value) continue
    chunks.push(value)
    received += value.byteLength
    onProgress?.(fraction(received, expected), received, expected)
  }
  const blob = new Blob(chunks as BlobPart[], { type })
  onProgress?.(1, received, expected || received)
  return blob
}

/**
 * POSTs multipart form data with upload progress. Resolves with the answer's
 * `data`; no time-out and no retry, an import may legitimately take minutes.
 */
export function uploadWithProgress<T>(
  url: string,
  form: FormData,
  fileSize: number,
  onProgress?: TransferProgress,
): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const xhr = new XMLHttpRequest()
    xhr.open('POST', url)
    for (const [name, value] of Object.entries(bearerHeaders())) xhr.setRequestHeader(name, value)

    xhr.upload.onprogress = (event: ProgressEvent) => {
      if (!event.lengthComputable) return
      onProgress?.(fraction(event.loaded, event.total), event.loaded, event.total)
    }
    xhr.upload.onload = () => onProgress?.(1, fileSize, fileSize)

    xhr.onload = () => {
      let answer: ApiEnvelope<T>
      try {
        const body = xhr.responseText
        answer = (body && body.trim() ? JSON.parse(body) : {}) as ApiEnvelope<T>
      } catch (cause) {
        reject(new ApiError(cause instanceof Error && cause.message ? cause.message : 'Import failed', xhr.status))
        return
      }
      const ok = xhr.status >= 200 && xhr.status < 300
      if (ok && answer?.success === true && answer.data) {
        resolve(answer.data)
        return
      }
      const message =
        typeof answer?.message === 'string' && answer.message ? answer.message : `Import failed: ${xhr.status}`
      reject(new ApiError(message, xhr.status, answer?.error?.details))
    }
    xhr.onerror = () => reject(new ApiError('Network error during upload'))
    xhr.onabort = () => reject(new ApiError('Upload aborted'))
    xhr.send(form)
  })
}
