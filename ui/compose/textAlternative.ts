/**
 * The plain-text part of a message, derived from its HTML body. The HTML is
 * parsed (not stripped with patterns) so entities come out as characters and
 * the text breaks lines where the reader saw them break.
 */

const DROPPED = new Set(['SCRIPT', 'STYLE', 'HEAD', 'TITLE', 'TEMPLATE', 'NOSCRIPT', 'OBJECT', 'IFRAME', 'SVG'])

const BLOCKS = new Set([
  'ADDRESS', 'ARTICLE', 'ASIDE', 'BLOCKQUOTE', 'CENTER', 'DD', 'DIV', 'DL', 'DT', 'FIELDSET', 'FIGCAPTION',
  'FIGURE', 'FOOTER', 'FORM', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'HEADER', 'HR', 'LI', 'MAIN', 'NAV', 'OL',
  'P', 'PRE', 'SECTION', 'TABLE', 'TBODY', 'TFOOT', 'THEAD', 'TR', 'UL',
])

class LineWriter {
  readonly lines: string[] = []
  private current = ''

  text(value: string, preformatted: boolean): void {
    if (preformatted) {
      const parts = value.replace(/\r\n?/g, '\n').split('\n')
      parts.forEach((part, index) => {
        if (index > 0) this.breakLine()
        this.current += part
      })
      return
    }
    // Source line breaks and the indentation around them are layout, not content.
    let collapsed = value.replace(/[ \t\f]*[\r\n]+[ \t\f]*/g, ' ')
    if (this.current === '' || this.current.endsWith(' ')) collapsed = collapsed.replace(/^ +/, '')
    this.current += collapsed
  }

  breakLine(): void {
    this.lines.push(this.current.trimEnd())
    this.current = ''
  }

  /** Ends the open line, if it holds anything. */
  endBlock(): void {
    if (this.current.trim() !== '') this.breakLine()
    else this.current = ''
  }

  finish(): string {
    this.endBlock()
    const lines = this.lines
    while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop()
    return lines.join('\n').replace(/\u00a0/g, ' ')
  }
}

function walk(node: Node, out: LineWriter, preformatted: boolean): void {
  for (let child = node.firstChild; child; child = child.nextSibling) {
    if (child.nodeType === 3) {
      out.text(child.nodeValue ?? '', preformatted)
      continue
    }
    if (child.nodeType !== 1) continue
    const tag = (child as Element).tagName.toUpperCase()
    if (DROPPED.has(tag)) continue
    if (tag === 'BR') {
      out.breakLine()
      continue
    }
    const block = BLOCKS.has(tag)
    if (block) out.endBlock()
    walk(child, out, preformatted || tag === 'PRE')
    if (block) out.endBlock()
  }
}

/** Plain text of an HTML body: entities decoded, scripts and styles dropped, blocks and line breaks as line feeds. */
export function htmlToText(html: string | null | undefined): string {
  if (!html) return ''
  const doc = new DOMParser().parseFromString(html, 'text/html')
  const out = new LineWriter()
  walk(doc.body, out, false)
  return out.finish()
}

function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;')
}

/**
 * HTML for a body that exists only as plain text: its characters escaped and
 * each line a paragraph, so "a <b> c" stays text and line breaks stay.
 */
export function textToHtml(text: string | null | undefined): string {
  if (!text) return ''
  return text
    .replace(/\r\n?/g, '\n')
    .split('\n')
    .map((line) => (line === '' ? '<p><br></p>' : `<p>${escapeHtml(line)}</p>`))
    .join('')
}
