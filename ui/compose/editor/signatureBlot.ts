/**
 * A picked signature lives in the body as one block of its own, so that a
 * later pick can find and replace it. The editor drops HTML comments when it
 * loads markup, so the block is carried in the editor as this blot and
 * written back between the comment markers that other clients and our own
 * drafts keep.
 */
import { BlockEmbed } from 'quill/blots/block'
import { sanitizeMessageHtml } from '@/reader/messageSanitizer'

export const SIGNATURE_START = '<!--quorvel-sig-->'
export const SIGNATURE_END = '<!--/quorvel-sig-->'
export const SIGNATURE_CLASS = 'quorvel-signature'

const START_TEXT = SIGNATURE_START.slice(4, -3)
const END_TEXT = SIGNATURE_END.slice(4, -3)

export class SignatureBlot extends BlockEmbed {
  static override blotName = 'quorvel-signature'
  static override tagName = 'DIV'
  static override className = SIGNATURE_CLASS

  static override create(value: unknown): HTMLElement {
    const node = super.create(value) as HTMLElement
    node.setAttribute('contenteditable', 'false')
    // The value may come from a stored draft: it enters the page only as a
    // sanitised fragment of an inert document.
    node.append(sanitizeMessageHtml(typeof value === 'string' ? value : ''))
    return node
  }

  static override value(node: HTMLElement): string {
    return node.innerHTML
  }

  html(): string {
    return `${SIGNATURE_START}${this.domNode instanceof HTMLElement ? this.domNode.innerHTML : ''}${SIGNATURE_END}`
  }
}

function isMarker(node: Node, text: string): boolean {
  return node.nodeType === Node.COMMENT_NODE && (node as Comment).data.trim() === text
}

/**
 * Turns every marked signature block of a parsed (inert) document into a
 * signature element that the editor recognises. A block runs from its start
 * marker to the next end marker among the same siblings, or to the end of
 * its parent when that marker is missing.
 */
export function wrapMarkedSignatures(doc: Document): void {
  const walker = doc.createTreeWalker(doc.body, NodeFilter.SHOW_COMMENT)
  const starts: Comment[] = []
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (isMarker(node, START_TEXT)) starts.push(node as Comment)
  }
  for (const start of starts) {
    const parent = start.parentNode
    if (!parent) continue
    const block = doc.createElement('div')
    block.className = SIGNATURE_CLASS
    let next = start.nextSibling
    while (next && !isMarker(next, END_TEXT)) {
      const moving = next
      next = next.nextSibling
      block.append(moving)
    }
    next?.remove()
    parent.replaceChild(block, start)
  }
  // End markers without a start carry nothing.
  const strays: Node[] = []
  const sweep = doc.createTreeWalker(doc.body, NodeFilter.SHOW_COMMENT)
  for (let node = sweep.nextNode(); node; node = sweep.nextNode()) {
    if (isMarker(node, END_TEXT)) strays.push(node)
  }
  for (const stray of strays) stray.parentNode?.removeChild(stray)
}
