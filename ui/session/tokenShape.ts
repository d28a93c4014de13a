/**
 * Whether a stored token looks like one the service issues: three dot-separated
 * segments whose middle one is base64url JSON with a string `userId`. The
 * signature and the expiry are the service's to check, not the client's.
 */
export function hasValidTokenShape(token: unknown): boolean {
  if (typeof token !== 'string') return false
  const segments = token.split('.')
  if (segments.length !== 3) return false
  const claims = decodeBase64UrlJson(segments[1] ?? '')
  return (
    typeof claims === 'object' &&
    claims !== null &&
    !Array.isArray(claims) &&
    typeof (claims as Record<string, unknown>).userId === 'string'
  )
}

function decodeBase64UrlJson(segment: string): unknown {
  let base64 = segment.replace(/-/g, '+').replace(/_/g, '/')
  while (base64.length % 4 !== 0) base64 += '='
  try {
    const binary = atob(base64)
    const bytes = Uint8Array.from(binary, (char) => char.charCodeAt(0))
    return JSON.parse(new TextDecoder('utf-8').decode(bytes))
  } catch {
    return undefined
  }
}
