/**
 * The answered message quoted under an answer: where its text comes from, the
 * attribution line, the cleaning that makes received markup safe to show in an
 * editable part of the page and to send, and the block that is appended.
 */
import { guardMessageContent } from '@/reader/contentGuard'
import { sanitizeMessageHtml } from '@/reader/messageSanitizer'

export interface QuoteSource {
  fromAddress?: string
  fromName?: string
  receivedAt?: string
  bodyHtml?: string
  bodyText?: string
  preview?: string
}

export const QUOTE_CLASS = 'quorvel-quote'
export const QUOTE_STYLE = 'margin:0 0 0 0.8ex;border-left:1px solid #ccc;padding-left:1ex;'

export function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;')
}

/** The markup to quote, before cleaning: the HTML body, else the text body or the preview as a paragraph. */
export function quoteSourceHtml(message: QuoteSource): string {
  if (message.bodyHtml) return message.bodyHtml
  if (message.bodyText) return `<p>${escapeHtml(message.bodyText).replace(/\r?\n/g, '<br>')}</p>`
  if (message.preview) return `<p>${escapeHtml(message.preview)}</p>`
  return ''
}

/**
 * Received markup made safe for the page and for sending: the message view's
 * own sanitizer (no handlers, scripts, frames, forms, SVG or foreign
 * addresses), then without style sheets, which would restyle the whole
 * application around the editor, and without data attributes; links get a
 * relation that hands the recipient's browser nothing about us.
 */
export function sanitizeQuoteHtml(html: string | null | undefined): string {
  if (!html || !html.trim()) return ''
  const fragment = sanitizeMessageHtml(html)
  const owner = fragment.ownerDocument ?? document.implementation.createHTMLDocument('')
  const container = owner.createElement('div')
  container.append(fragment)
  for (const style of Array.from(container.querySelectorAll('style'))) style.remove()
  for (const element of Array.from(container.querySelectorAll('*'))) {
    for (const name of element.getAttributeNames()) {
      if (name.startsWith('data-')) element.removeAttribute(name)
    }
    if ((element.localName === 'a' || element.localName === 'area') && element.hasAttribute('href')) {
      element.setAttribute('rel', 'noopener noreferrer nofollow')
    }
  }
  return container.innerHTML.trim()
}

/** "Mar 5 09:07 AM" in US English, in the given time zone (the device's when absent). */
export function attributionDate(iso: string | undefined, timeZone?: string): string {
  const date = new Date(iso ?? '')
  if (Number.isNaN(date.getTime())) return ''
  const day = date.toLocaleDateString('en-US', { month: 'short', day: 'numeric', timeZone })
  const time = date.toLocaleTimeString('en-US', { hour: '2-digit', minute: '2-digit', hour12: true, timeZone })
  return `${day} ${time}`
}

/** "On {date}, {name} wrote:" as HTML, the name escaped. */
export function attributionLine(message: QuoteSource, timeZone?: string): string {
  const name = escapeHtml(message.fromName?.trim() || message.fromAddress?.trim() || '')
  const date = attributionDate(message.receivedAt, timeZone)
  return date ? `On ${date}, ${name} wrote:` : `${name} wrote:`
}

export function quoteBlock(attribution: string, quotedHtml: string): string {
  return `<br><div class="${QUOTE_CLASS}"><p>${attribution}</p><blockquote style="${QUOTE_STYLE}">${quotedHtml}</blockquote></div>`
}

/** The body that is sent: the new text, then the quote block when there is anything to quote. */
export function replyBody(newHtml: string, attribution: string, quotedHtml: string): string {
  return quotedHtml.trim() ? `${newHtml}${quoteBlock(attribution, quotedHtml)}` : newHtml
}

// ------------------------------------------------------------------ remote images while editing

const HELD_MARK = 'data-quorvel-held'
const GUARDED_ATTRIBUTES = ['src', 'srcset', 'style', 'title', 'background', 'poster'] as const

function snapshot(element: Element): Record<string, string | null> {
  const values: Record<string, string | null> = {}
  for (const name of GUARDED_ATTRIBUTES) values[name] = element.getAttribute(name)
  return values
}

function parse(html: string): HTMLElement {
  const container = document.implementation.createHTMLDocument('').createElement('div')
  container.innerHTML = html
  return container
}

/**
 * The cleaned quote as the editor shows it before images are allowed: remote
 * pictures, backgrounds and style addresses held back, each changed element
 * marked with what it had so the send restores it unchanged.
 */
export function holdBackRemoteContent(cleanHtml: string, blockedTitle?: string): string {
  const container = parse(cleanHtml)
  const before = new Map<Element, Record<string, string | null>>()
  for (const element of Array.from(container.querySelectorAll('*'))) before.set(element, snapshot(element))
  guardMessageContent(container, { blockRemote: true, pinPosition: false, scopeHost: false, blockedTitle })
  for (const [element, values] of before) {
    const now = snapshot(element)
    if (GUARDED_ATTRIBUTES.some((name) => now[name] !== values[name])) {
      element.setAttribute(HELD_MARK, JSON.stringify(values))
    }
  }
  return container.innerHTML
}

/** The edited quote with every held-back address put back as it was received. */
export function restoreRemoteContent(editedHtml: string): string {
  if (!editedHtml.includes(HELD_MARK)) return editedHtml
  const container = parse(editedHtml)
  for (const element of Array.from(container.querySelectorAll(`[${HELD_MARK}]`))) {
    let values: Record<string, unknown> = {}
    try {
      values = JSON.parse(element.getAttribute(HELD_MARK) ?? '{}') as Record<string, unknown>
    } catch {
      values = {}
    }
    for (const name of GUARDED_ATTRIBUTES) {
      const value = values[name]
      if (typeof value === 'string') element.setAttribute(name, value)
      else if (value === null) element.removeAttribute(name)
    }
    for (const attribute of element.getAttributeNames()) {
      if (attribute.startsWith('data-blocked-')) element.removeAttribute(attribute)
    }
    element.removeAttribute(HELD_MARK)
  }
  return container.innerHTML
}
