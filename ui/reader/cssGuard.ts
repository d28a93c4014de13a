/**
 * Checks the CSS a message brings. Mail CSS is read with the browser's own CSS
 * parser, so escapes and odd spacing cannot hide a declaration from the check:
 * what is checked is exactly what the engine would apply.
 *
 * - blockRemote: declarations that fetch from another host (url(), image-set())
 *   are dropped while the user has not allowed remote content;
 * - pinPosition: fixed and sticky positions become static;
 * - scopeHost: ":host" selectors are pointed at the body container, so a message
 *   drawn in a shadow root cannot restyle the element that holds it in the page;
 *   a rule that would still reach it after that is dropped.
 * Imported style sheets are never kept: their rules could not be checked.
 */
import { isRemoteUrl } from './remoteUrl'

export interface CssGuardOptions {
  blockRemote: boolean
  pinPosition: boolean
  scopeHost: boolean
}

/** The container class of the inline renderer; ":host" rules are redirected to it. */
export const BODY_CONTAINER_CLASS = 'mail-body'

const FIXED_POSITION = /position\s*:\s*(?:fixed|sticky)/gi

/** The text rule for fixed and sticky positions, applied to style attributes and style elements alike. */
export function rewriteFixedPositions(css: string): string {
  return css.replace(FIXED_POSITION, 'position:static')
}

const CSS_URL = /url\(\s*(?:"((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)'|([^)]*?))\s*\)/gi
const CSS_STRING = /"((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)'/g

function unescapeCssString(text: string): string {
  return text.replace(/\\([0-9a-f]{1,6}\s?|[\s\S])/gi, (_, escaped: string) => {
    const hex = escaped.trim()
    if (/^[0-9a-f]{1,6}$/i.test(hex)) {
      const code = parseInt(hex, 16)
      return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : '\uFFFD'
    }
    return escaped
  })
}

/**
 * Whether a CSS value refers to a remote resource: a url() target, or a
 * quoted string (image-set() accepts bare strings as image addresses).
 */
export function cssValueIsRemote(value: string): boolean {
  for (const match of value.matchAll(CSS_URL)) {
    if (isRemoteUrl(unescapeCssString(match[1] ?? match[2] ?? match[3] ?? ''))) return true
  }
  for (const match of value.matchAll(CSS_STRING)) {
    if (isRemoteUrl(unescapeCssString(match[1] ?? match[2] ?? ''))) return true
  }
  return false
}

function guardDeclarations(style: CSSStyleDeclaration, options: CssGuardOptions): void {
  for (let i = style.length - 1; i >= 0; i--) {
    const name = style.item(i)
    if (!name) continue
    const value = style.getPropertyValue(name)
    if (options.blockRemote && cssValueIsRemote(value)) {
      style.removeProperty(name)
    } else if (options.pinPosition && name === 'position' && /^\s*(?:fixed|sticky)\s*$/i.test(value)) {
      style.setProperty('position', 'static', style.getPropertyPriority('position'))
    }
  }
}

const HOST_MENTION = /:host/i
const IDENT_CHAR = /[\w\u0080-\uffff-]/

/** The index just past a quoted string that starts at `start`. */
function skipString(text: string, start: number): number {
  const quote = text[start]
  let i = start + 1
  while (i < text.length && text[i] !== quote) i += text[i] === '\\' ? 2 : 1
  return i + 1
}

/** The index just past the parenthesised group that opens at `start`, nesting and strings respected. */
function skipGroup(text: string, start: number): number {
  let depth = 0
  let i = start
  while (i < text.length) {
    const c = text[i]
    if (c === '\\') {
      i += 2
      continue
    }
    if (c === '"' || c === "'") {
      i = skipString(text, i)
      continue
    }
    if (c === '(') depth++
    else if (c === ')' && --depth === 0) return i + 1
    i++
  }
  return text.length
}

/**
 * Points every ":host", ":host(…)" and ":host-context(…)" of a selector at the
 * body container. The argument is skipped as a whole, however deeply its
 * parentheses nest, so no part of a host selector is left behind.
 */
export function scopeHostSelector(selector: string): string {
  let out = ''
  let i = 0
  while (i < selector.length) {
    const c = selector[i]
    if (c === '\\') {
      out += selector.slice(i, i + 2)
      i += 2
      continue
    }
    if (c === '"' || c === "'") {
      const end = skipString(selector, i)
      out += selector.slice(i, end)
      i = end
      continue
    }
    const name = c === ':' && selector[i + 1] !== ':' ? /^:host(?:-context)?/i.exec(selector.slice(i)) : null
    if (name && !IDENT_CHAR.test(selector[i + name[0].length] ?? '')) {
      let end = i + name[0].length
      if (selector[end] === '(') end = skipGroup(selector, end)
      out += `.${BODY_CONTAINER_CLASS}`
      i = end
      continue
    }
    out += c
    i++
  }
  return out
}

interface RuleWithStyle {
  style: CSSStyleDeclaration
}
interface RuleWithSelector {
  selectorText: string
}
interface RuleWithChildren {
  cssRules: CSSRuleList
  deleteRule(index: number): void
}

/** The part of a grouping rule before its block, e.g. "@scope (:host)" or "@media print". */
function preludeOf(rule: CSSRule): string {
  const text = rule.cssText
  const brace = text.indexOf('{')
  return brace < 0 ? text : text.slice(0, brace)
}

/**
 * Whether a rule can still reach the element holding the body once host
 * selectors were redirected: a selector the engine would not take back, or a
 * grouping rule (such as @scope) whose prelude names the host.
 */
function reachesHost(rule: CSSRule): boolean {
  if ('selectorText' in rule) {
    const style = rule as unknown as RuleWithSelector
    if (!HOST_MENTION.test(style.selectorText)) return false
    // An assignment the engine cannot parse is ignored, leaving the host selector in place.
    style.selectorText = scopeHostSelector(style.selectorText)
    return HOST_MENTION.test(style.selectorText)
  }
  return 'cssRules' in rule && HOST_MENTION.test(preludeOf(rule))
}

function guardRules(owner: RuleWithChildren, options: CssGuardOptions): void {
  const rules = owner.cssRules
  for (let index = rules.length - 1; index >= 0; index--) {
    const rule = rules[index]
    if (!rule) continue
    if (options.scopeHost && reachesHost(rule)) {
      owner.deleteRule(index)
      continue
    }
    if ('style' in rule && (rule as unknown as RuleWithStyle).style) {
      guardDeclarations((rule as unknown as RuleWithStyle).style, options)
    }
    if ('cssRules' in rule && (rule as unknown as RuleWithChildren).cssRules) {
      guardRules(rule as unknown as RuleWithChildren, options)
    }
  }
}

/** Text that might need the parser's view: fetches, imports, host selectors or escapes hiding any of them. */
const NEEDS_PARSER = /url|image|@import|:host|\\/i

/** Checks the text of a style element; gives the checked style sheet text. */
export function guardStyleSheet(css: string, options: CssGuardOptions): string {
  if (!NEEDS_PARSER.test(css) && !(options.pinPosition && /position/i.test(css))) return css
  let sheet: CSSStyleSheet
  try {
    sheet = new CSSStyleSheet()
    // replaceSync leaves @import rules out, which is what we want.
    sheet.replaceSync(css.replace(/@import\b[^;]*;?/gi, ''))
    guardRules(sheet, options)
    return Array.from(sheet.cssRules, (rule) => rule.cssText).join('\n')
  } catch {
    // Without a CSS object model, keep only style text that cannot fetch or escape.
    return NEEDS_PARSER.test(css) ? '' : css
  }
}

/** Checks an element's style attribute in place. */
export function guardStyleAttribute(element: Element, options: CssGuardOptions): void {
  const text = element.getAttribute('style')
  if (text === null || !NEEDS_PARSER.test(text)) return
  const style = (element as Partial<ElementCSSInlineStyle>).style
  if (!style || typeof style.getPropertyValue !== 'function') {
    element.removeAttribute('style')
    return
  }
  try {
    guardDeclarations(style, options)
  } catch {
    element.removeAttribute('style')
  }
}
