/**
 * Builds what the inline renderer puts into its shadow root: the sanitised
 * body in its container, with remote content held back unless allowed, and
 * the style sheet of its colour scheme.
 */
import { bodyColorScheme, type BodyColorScheme } from './colorScheme'
import { guardMessageContent } from './contentGuard'
import { BODY_CONTAINER_CLASS, rewriteFixedPositions } from './cssGuard'
import { inlineBodyStyleSheet } from './inlineBodyStyles'
import { sanitizeMessageHtml } from './messageSanitizer'

export interface InlineBodyOptions {
  loadImages: boolean
  dark: boolean
  blockedTitle?: string
}

export interface InlineBody {
  scheme: BodyColorScheme
  styleSheet: string
  /** The container, still owned by an inert document. */
  container: HTMLElement
}

export function buildInlineBody(html: string | null | undefined, options: InlineBodyOptions): InlineBody {
  const source = html ?? ''
  const scheme = bodyColorScheme(source, options.dark)
  const fragment = sanitizeMessageHtml(source)
  const owner = fragment.ownerDocument ?? document
  const container = owner.createElement('div')
  container.className = BODY_CONTAINER_CLASS
  container.append(fragment)
  for (const style of Array.from(container.querySelectorAll('style'))) {
    style.textContent = rewriteFixedPositions(style.textContent ?? '')
  }
  guardMessageContent(container, {
    blockRemote: !options.loadImages,
    pinPosition: true,
    scopeHost: true,
    blockedTitle: options.blockedTitle,
  })
  return { scheme, styleSheet: inlineBodyStyleSheet(scheme), container }
}
