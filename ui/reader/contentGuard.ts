/**
 * The last pass over a parsed message body before it reaches the page: holds
 * back every kind of remote content until the user allows it (images and
 * their candidate sources, backgrounds, posters, CSS images and fonts) and
 * applies the CSS rules of the renderer. Both renderers run it on an inert
 * document, so nothing has been fetched yet when it runs.
 */
import { guardStyleAttribute, guardStyleSheet, type CssGuardOptions } from './cssGuard'
import { isRemoteUrl, srcsetUrls } from './remoteUrl'

/** A 20 × 20 light grey square standing in for a held-back image. */
export const BLOCKED_IMAGE_PLACEHOLDER =
  "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='20' height='20'%3E%3Crect width='20' height='20' fill='%23f3f4f6'/%3E%3C/svg%3E"

/**
 * Laid after the image's own style, so it wins over sizes the message gives
 * the image: a held-back image is a small square, not an empty frame of the
 * picture's size.
 */
export const BLOCKED_IMAGE_STYLE =
  'background:#f3f4f6;width:20px;height:20px;min-width:20px;min-height:20px;max-width:20px;max-height:20px;border:1px dashed #d1d5db;border-radius:4px;vertical-align:middle;'

export const DEFAULT_BLOCKED_IMAGE_TITLE = 'External image blocked'

export interface ContentGuardOptions extends CssGuardOptions {
  /** Tooltip of the placeholder of a held-back image. */
  blockedTitle?: string
}

const SVG_NAMESPACE = 'http://www.w3.org/2000/svg'
const XLINK_NAMESPACE = 'http://www.w3.org/1999/xlink'

/** Moves a fetching attribute aside so that the address stays visible to a reader of the markup but is not loaded. */
function holdBack(element: Element, attribute: string): void {
  const value = element.getAttribute(attribute)
  if (value === null) return
  element.setAttribute(`data-blocked-${attribute.replace(':', '-')}`, value)
  element.removeAttribute(attribute)
}

function placeholderFor(image: Element, title: string): void {
  const source = image.getAttribute('src') ?? ''
  image.setAttribute('data-blocked-src', source)
  image.setAttribute('src', BLOCKED_IMAGE_PLACEHOLDER)
  image.setAttribute('title', title)
  compactPlaceholder(image)
}

/** Shrinks a held-back image to the placeholder's size; its own sizes are kept aside. */
function compactPlaceholder(image: Element): void {
  holdBack(image, 'width')
  holdBack(image, 'height')
  const style = (image.getAttribute('style') ?? '').trim()
  if (style.endsWith(BLOCKED_IMAGE_STYLE)) return
  const separator = style && !style.endsWith(';') ? ';' : ''
  image.setAttribute('style', `${style}${separator}${BLOCKED_IMAGE_STYLE}`)
}

function holdBackRemoteAttributes(root: ParentNode, title: string): void {
  for (const element of Array.from(root.querySelectorAll('[srcset]'))) {
    if (srcsetUrls(element.getAttribute('srcset') ?? '').some(isRemoteUrl)) holdBack(element, 'srcset')
  }
  for (const element of Array.from(root.querySelectorAll('[src]'))) {
    if (!isRemoteUrl(element.getAttribute('src') ?? '')) continue
    if (element.localName === 'img' && element.namespaceURI !== SVG_NAMESPACE) placeholderFor(element, title)
    else holdBack(element, 'src')
  }
  // Placeholders the frame renderer's text rules put in: the tag's own style came first there.
  for (const image of Array.from(root.querySelectorAll('img[data-blocked-src]'))) compactPlaceholder(image)
  for (const attribute of ['background', 'poster', 'data']) {
    for (const element of Array.from(root.querySelectorAll(`[${attribute}]`))) {
      if (isRemoteUrl(element.getAttribute(attribute) ?? '')) holdBack(element, attribute)
    }
  }
  // SVG images, uses and filters fetch through href.
  for (const element of Array.from(root.querySelectorAll('*'))) {
    if (element.namespaceURI !== SVG_NAMESPACE || element.localName === 'a') continue
    if (isRemoteUrl(element.getAttribute('href') ?? '')) holdBack(element, 'href')
    const xlink = element.getAttributeNS(XLINK_NAMESPACE, 'href')
    if (xlink !== null && isRemoteUrl(xlink)) {
      element.setAttribute('data-blocked-xlink-href', xlink)
      element.removeAttributeNS(XLINK_NAMESPACE, 'href')
    }
  }
}

export function guardMessageContent(root: ParentNode, options: ContentGuardOptions): void {
  const css: CssGuardOptions = {
    blockRemote: options.blockRemote,
    pinPosition: options.pinPosition,
    scopeHost: options.scopeHost,
  }
  if (options.blockRemote || options.pinPosition) {
    for (const element of Array.from(root.querySelectorAll('[style]'))) guardStyleAttribute(element, css)
  }
  for (const style of Array.from(root.querySelectorAll('style'))) {
    const text = style.textContent ?? ''
    const guarded = guardStyleSheet(text, css)
    if (guarded !== text) style.textContent = guarded
  }
  if (options.blockRemote) holdBackRemoteAttributes(root, options.blockedTitle ?? DEFAULT_BLOCKED_IMAGE_TITLE)
}

const REMOTE_IMAGE_SOURCE = /<img\b[^>]*?\ssrc\s*=\s*["']?\s*https?:/i
const REMOTE_REFERENCE =
  /\b(?:src|background|poster|data)\s*=\s*["']?\s*(?:https?:|[\\/]{2})|\bsrcset\s*=\s*["']?[^"'>]*?(?:https?:|[\\/]{2})|url\s*\(\s*["']?\s*(?:https?:|[\\/]{2})|@import|image-set\s*\(/i

/**
 * Whether a body holds remote content that the renderers would hold back:
 * decides the "Load images" banner. Links (a href) do not count.
 */
export function hasRemoteContent(html: string): boolean {
  if (REMOTE_IMAGE_SOURCE.test(html)) return true
  const withoutLinks = html.replace(/<a\b(?:[^>"']|"[^"]*"|'[^']*')*>/gi, '<a>')
  return REMOTE_REFERENCE.test(withoutLinks)
}
