/**
 * Which attachments a message lists and how they are handled: inline images
 * referenced by the body are drawn in it and not listed; images and PDFs can
 * be previewed.
 */
import type { Attachment } from '@/api/types'

/** Content ids compare without angle brackets and blanks, in lower case. */
export function normaliseContentId(contentId: string | undefined | null): string {
  return (contentId ?? '').replace(/^</, '').replace(/>$/, '').trim().toLowerCase()
}

const CID_SOURCE = /\bsrc\s*=\s*(?:"\s*cid:([^"]*)"|'\s*cid:([^']*)'|cid:([^\s>]+))/gi

/** The content ids the body refers to in cid: image sources. */
export function cidReferences(html: string | undefined): Set<string> {
  const ids = new Set<string>()
  for (const match of (html ?? '').matchAll(CID_SOURCE)) {
    const id = normaliseContentId(match[1] ?? match[2] ?? match[3])
    if (id) ids.add(id)
  }
  return ids
}

export function isInlinePart(attachment: Attachment, references: Set<string>): boolean {
  return (
    attachment.disposition === 'inline' &&
    Boolean(attachment.contentId) &&
    references.has(normaliseContentId(attachment.contentId))
  )
}

/** The attachments shown as tiles under a message. */
export function listedAttachments(attachments: readonly Attachment[] | undefined, html: string | undefined): Attachment[] {
  const references = cidReferences(html)
  return (attachments ?? []).filter((attachment) => attachment.blobId && !isInlinePart(attachment, references))
}

/** The attachments the body draws inline, with their normalised content ids. */
export function referencedParts(
  attachments: readonly Attachment[] | undefined,
  html: string | undefined,
): Array<{ attachment: Attachment; contentId: string }> {
  const references = cidReferences(html)
  const parts: Array<{ attachment: Attachment; contentId: string }> = []
  for (const attachment of attachments ?? []) {
    const contentId = normaliseContentId(attachment.contentId)
    if (attachment.blobId && contentId && references.has(contentId)) parts.push({ attachment, contentId })
  }
  return parts
}

const IMAGE_NAME = /\.(?:png|jpe?g|gif|webp|bmp|svg|heic|heif|avif)$/i

export function isImageAttachment(attachment: Pick<Attachment, 'contentType' | 'filename'>): boolean {
  return (attachment.contentType ?? '').toLowerCase().startsWith('image/') || IMAGE_NAME.test(attachment.filename ?? '')
}

export function isPdfAttachment(attachment: Pick<Attachment, 'contentType' | 'filename'>): boolean {
  return (attachment.contentType ?? '').toLowerCase() === 'application/pdf' || /\.pdf$/i.test(attachment.filename ?? '')
}

export function isPreviewable(attachment: Pick<Attachment, 'contentType' | 'filename'>): boolean {
  return isImageAttachment(attachment) || isPdfAttachment(attachment)
}

export function inlineImageKey(messageId: string, contentId: string): string {
  return `${messageId}:${contentId}`
}

const CID_SRC_ATTRIBUTE = /(\bsrc\s*=\s*)(["'])\s*cid:([^"']*)\2/gi

/** Points cid: image sources at the local copies that exist; others stay as they are. */
export function resolveInlineImages(html: string, messageId: string, urls: ReadonlyMap<string, string>): string {
  if (!/cid:/i.test(html)) return html
  return html.replace(CID_SRC_ATTRIBUTE, (whole, prefix: string, quote: string, id: string) => {
    const url = urls.get(inlineImageKey(messageId, normaliseContentId(id)))
    return url ? `${prefix}${quote}${url}${quote}` : whole
  })
}

/** The icon kind of a tile without a thumbnail. */
export function attachmentKind(attachment: Pick<Attachment, 'contentType' | 'filename'>): 'image' | 'pdf' | 'file' {
  if (isImageAttachment(attachment)) return 'image'
  if (isPdfAttachment(attachment)) return 'pdf'
  return 'file'
}

/** The tile's second line: the size, else the subtype of the content type. */
export function contentSubtype(contentType: string | undefined): string {
  const type = contentType ?? ''
  const slash = type.lastIndexOf('/')
  return slash >= 0 ? type.slice(slash + 1) : type
}
