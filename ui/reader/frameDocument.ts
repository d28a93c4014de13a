/**
 * Builds the document of the frame renderer. The frame is sandboxed without
 * scripts; the text rules below clean the markup the way the frame renderer
 * always has, and a pass over the parsed document then settles what text
 * rules cannot: a content-security policy ahead of everything else, no
 * redirects or foreign base addresses, and remote content held back until the
 * user allows it.
 */
import { bodyColorScheme, type BodyColorScheme } from './colorScheme'
import { ALLOWED_URL } from './messageSanitizer'
import { BODY_FONT_FAMILY, INVERT_FILTER } from './bodyFonts'
import {
  BLOCKED_IMAGE_PLACEHOLDER,
  BLOCKED_IMAGE_STYLE,
  DEFAULT_BLOCKED_IMAGE_TITLE,
  guardMessageContent,
} from './contentGuard'

export interface FrameDocumentOptions {
  allowImages: boolean
  dark: boolean
  blockedTitle?: string
}

/** Sandbox of the frame: links may open outside, nothing may run. */
export const FRAME_SANDBOX = 'allow-same-origin allow-popups allow-popups-to-escape-sandbox'

function escapeAttribute(value: string): string {
  return value.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
}

/** The frame renderer's text rules, in order. */
export function applyFrameTextRules(html: string, allowImages: boolean, blockedTitle: string): string {
  let text = html
    .replace(/<script\b[^>]*>[\s\S]*?<\/script\s*>/gi, '')
    .replace(/<script\b[^>]*\/>/gi, '')
    .replace(/\s+on\w+\s*=\s*(?:"[^"]*"|'[^']*'|[^\s>]+)/gi, '')
    .replace(/javascript:/gi, 'about:blank#')
  if (!allowImages) {
    text = text.replace(/<img\b[^>]*>/gi, (tag) =>
      tag.replace(
        /\ssrc\s*=\s*(?:"(https?:\/\/[^"]*)"|'(https?:\/\/[^']*)')/i,
        (_, double: string | undefined, single: string | undefined) =>
          ` src="${BLOCKED_IMAGE_PLACEHOLDER}" data-blocked-src="${escapeAttribute(double ?? single ?? '')}"` +
          ` title="${escapeAttribute(blockedTitle)}" style="${BLOCKED_IMAGE_STYLE}"`,
      ),
    )
  }
  return text.replace(/<a(?=[\s>/])/gi, '<a target="_blank" rel="noopener noreferrer"')
}

/** The policy of the frame document: inline styles and local images only, plus remote images once allowed. */
export function frameContentPolicy(allowImages: boolean): string {
  const images = allowImages ? 'data: blob: https: http:' : 'data: blob:'
  return [
    "default-src 'none'",
    `img-src ${images}`,
    "style-src 'unsafe-inline'",
    'font-src data:',
    'media-src data: blob:',
    "base-uri 'none'",
    "form-action 'none'",
  ].join('; ')
}

const HEIGHT_RESET = 'margin: 0; padding: 0; height: auto !important; min-height: 0 !important;'

/**
 * The head style sheet. Forcing html and body to automatic height keeps a
 * message that declares them 100 % high from tying its height to the frame's,
 * which would make the frame grow a little on every measurement.
 */
export function frameStyleSheet(scheme: BodyColorScheme): string {
  switch (scheme) {
    case 'light':
      return (
        `html, body { background: #ffffff !important; ${HEIGHT_RESET} }\n` +
        `body { font-family: ${BODY_FONT_FAMILY}; font-size: 14px; color: #374151; }\n` +
        'a { color: #2563eb; }'
      )
    case 'dark':
      return (
        `html, body { background: #191d26 !important; ${HEIGHT_RESET} }\n` +
        `body { font-family: ${BODY_FONT_FAMILY}; font-size: 14px; color: #dfe4ec; }\n` +
        'a { color: #3ecbe8; }\n' +
        'blockquote { border-left: 3px solid #313848; color: #929aac; }'
      )
    case 'invert':
      return (
        `html { background: #dbdfe7 !important; filter: ${INVERT_FILTER}; }\n` +
        `html, body { ${HEIGHT_RESET} }\n` +
        `body { font-family: ${BODY_FONT_FAMILY}; font-size: 14px; }\n` +
        `img, picture, video, svg { filter: ${INVERT_FILTER}; }\n` +
        // A held-back image's placeholder darkens with the page instead of glaring.
        'img[data-blocked-src] { filter: none; }'
      )
  }
}

function removeAll(root: ParentNode, selector: string): void {
  for (const element of Array.from(root.querySelectorAll(selector))) element.remove()
}

/** Builds the frame's srcdoc from a message body. */
export function buildFrameDocument(html: string | null | undefined, options: FrameDocumentOptions): string {
  const source = html ?? ''
  const scheme = bodyColorScheme(source, options.dark)
  const blockedTitle = options.blockedTitle ?? DEFAULT_BLOCKED_IMAGE_TITLE
  const text = applyFrameTextRules(source, options.allowImages, blockedTitle)

  const doc = new DOMParser().parseFromString(text, 'text/html')
  // What the text rules may miss in unusual markup; the sandbox would not run it anyway.
  removeAll(doc, 'script')
  for (const element of Array.from(doc.querySelectorAll('*'))) {
    for (const attribute of Array.from(element.attributes)) {
      if (/^on/i.test(attribute.name)) element.removeAttribute(attribute.name)
    }
  }
  // Links keep only the address kinds the inline renderer allows (no data:, file:, …).
  for (const link of Array.from(doc.querySelectorAll('a[href], area[href]'))) {
    const href = (link.getAttribute('href') ?? '').replace(/[\u0000-\u0020]/g, '')
    if (!ALLOWED_URL.test(href)) link.setAttribute('href', 'about:blank#')
  }
  // A foreign base would send relative addresses elsewhere; a refresh navigates the frame away.
  removeAll(doc, 'base, link')
  for (const meta of Array.from(doc.querySelectorAll('meta[http-equiv]'))) {
    if ((meta.getAttribute('http-equiv') ?? '').trim().toLowerCase() === 'refresh') meta.remove()
  }
  if (!options.allowImages) {
    guardMessageContent(doc, { blockRemote: true, pinPosition: false, scopeHost: false, blockedTitle })
  }

  const policy = doc.createElement('meta')
  policy.setAttribute('http-equiv', 'Content-Security-Policy')
  policy.setAttribute('content', frameContentPolicy(options.allowImages))
  const base = doc.createElement('base')
  base.setAttribute('target', '_blank')
  const style = doc.createElement('style')
  style.textContent = frameStyleSheet(scheme)
  doc.head.prepend(policy, base, style)

  return `<!DOCTYPE html>\n${doc.documentElement.outerHTML}`
}
