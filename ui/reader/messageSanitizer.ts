/**
 * The sanitizer of message bodies drawn inline. It runs on its own DOMPurify
 * instance so that its hooks never touch the other sanitizers of the
 * interface (quoted text, signatures, AI output).
 */
import DOMPurifyFactory, { type Config, type DOMPurify } from 'dompurify'
import { rewriteFixedPositions } from './cssGuard'

/** http, https, mailto, tel and cid addresses, and scheme-less (relative) ones. */
export const ALLOWED_URL = /^(?:(?:https?|mailto|tel|cid):|[^a-z]|[a-z+.-]+(?:[^a-z+.\-:]|$))/i

export const MESSAGE_SANITIZER_CONFIG = {
  USE_PROFILES: { html: true },
  FORBID_TAGS: [
    'script', 'iframe', 'frame', 'frameset', 'object', 'embed', 'applet', 'form', 'input', 'button',
    'textarea', 'select', 'option', 'meta', 'link', 'base', 'noscript', 'template', 'slot', 'dialog',
    'audio', 'video', 'canvas', 'svg', 'math',
  ],
  FORBID_ATTR: ['autofocus', 'form', 'formaction', 'srcdoc', 'ping'],
  ADD_ATTR: ['target'],
  ALLOWED_URI_REGEXP: ALLOWED_URL,
  WHOLE_DOCUMENT: false,
} satisfies Config

let instance: DOMPurify | null = null
let trustworthy: boolean | null = null

/**
 * Whether the sanitizer really cleans markup in this engine. A DOM that
 * cannot support it (DOMPurify then passes markup through) must not get
 * message HTML at all.
 */
function sanitizerWorks(purify: DOMPurify): boolean {
  if (trustworthy === null) {
    try {
      const probe = purify.sanitize('<p onclick="x">a<script>b</script><img src="x" onerror="y"></p>', MESSAGE_SANITIZER_CONFIG)
      trustworthy = purify.isSupported && !/script|onclick|onerror/i.test(probe)
    } catch {
      trustworthy = false
    }
  }
  return trustworthy
}

function sanitizer(): DOMPurify {
  if (instance) return instance
  const purify = DOMPurifyFactory(window)
  purify.addHook('afterSanitizeAttributes', (node) => {
    if (node.nodeType !== 1) return
    const element = node as Element
    if (element.localName === 'a' || element.localName === 'area') {
      element.setAttribute('target', '_blank')
      element.setAttribute('rel', 'noopener noreferrer')
    }
    const style = element.getAttribute('style')
    if (style !== null && /position\s*:\s*(?:fixed|sticky)/i.test(style)) {
      element.setAttribute('style', rewriteFixedPositions(style))
    }
  })
  instance = purify
  return purify
}

/**
 * Sanitises a body into a fragment owned by an inert document: nothing of it
 * is fetched until the caller moves it into the page.
 */
export function sanitizeMessageHtml(html: string | null | undefined): DocumentFragment {
  const inert = document.implementation.createHTMLDocument('')
  const purify = sanitizer()
  if (!sanitizerWorks(purify)) return textOnly(html ?? '', inert)
  const fragment = purify.sanitize(html ?? '', { ...MESSAGE_SANITIZER_CONFIG, RETURN_DOM_FRAGMENT: true })
  return fragment ?? inert.createDocumentFragment()
}

/** The body's text alone, for engines where markup cannot be cleaned. */
function textOnly(html: string, inert: Document): DocumentFragment {
  const parsed = new DOMParser().parseFromString(html, 'text/html')
  for (const element of Array.from(parsed.querySelectorAll('script, style, template, noscript'))) element.remove()
  const fragment = inert.createDocumentFragment()
  const block = inert.createElement('div')
  block.setAttribute('style', 'white-space:pre-wrap')
  block.textContent = parsed.body?.textContent ?? ''
  fragment.append(block)
  return fragment
}
