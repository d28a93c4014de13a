/**
 * Which addresses in a message count as remote content: anything that would
 * make the engine contact a host on the user's behalf. Local object URLs and
 * inline data stay local; relative addresses resolve against the
 * application's own origin and reach no third party.
 */

/** Browsers drop tabs and line breaks inside URLs and trim control characters and blanks. */
export function normaliseUrl(value: string): string {
  return value.replace(/[\t\n\r]/g, '').replace(/^[\u0000-\u0020]+|[\u0000-\u0020]+$/g, '')
}

export function isRemoteUrl(value: string): boolean {
  const url = normaliseUrl(value)
  // "http:", "https:" in any case, and scheme-relative addresses ("//host", "\\host", "/\host").
  return /^https?:/i.test(url) || /^[\\/]{2}/.test(url)
}

/** The addresses of a srcset value, read the way the engine splits its candidates. */
export function srcsetUrls(srcset: string): string[] {
  const urls: string[] = []
  let pos = 0
  const text = srcset
  const isSpace = (ch: string) => /[\s]/.test(ch)
  while (pos < text.length) {
    while (pos < text.length && (isSpace(text[pos] ?? '') || text[pos] === ',')) pos++
    if (pos >= text.length) break
    let end = pos
    while (end < text.length && !isSpace(text[end] ?? '')) end++
    let url = text.slice(pos, end)
    pos = end
    if (url.endsWith(',')) {
      url = url.replace(/,+$/, '')
    } else {
      // Skip the descriptors up to the next comma outside parentheses.
      let depth = 0
      while (pos < text.length) {
        const ch = text[pos]
        if (ch === '(') depth++
        else if (ch === ')') depth = Math.max(0, depth - 1)
        else if (ch === ',' && depth === 0) break
        pos++
      }
    }
    if (url) urls.push(url)
  }
  return urls
}
