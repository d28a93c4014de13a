/**
 * What a downloaded file really is, by its first bytes. Previews and inline
 * images are typed by their content, never by the name or type the sender
 * gave, so that a document cannot pose as a PDF or an image.
 */

export type SniffedKind = 'pdf' | 'png' | 'jpeg' | 'gif' | 'webp'

export const IMAGE_TYPES: Record<Exclude<SniffedKind, 'pdf'>, string> = {
  png: 'image/png',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
}

function startsWith(bytes: Uint8Array, signature: readonly number[], offset = 0): boolean {
  if (bytes.length < offset + signature.length) return false
  return signature.every((byte, i) => bytes[offset + i] === byte)
}

const ascii = (text: string) => Array.from(text, (ch) => ch.charCodeAt(0))

export function sniffBytes(bytes: Uint8Array): SniffedKind | null {
  if (startsWith(bytes, ascii('%PDF-'))) return 'pdf'
  if (startsWith(bytes, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return 'png'
  if (startsWith(bytes, [0xff, 0xd8, 0xff])) return 'jpeg'
  if (startsWith(bytes, ascii('GIF87a')) || startsWith(bytes, ascii('GIF89a'))) return 'gif'
  if (startsWith(bytes, ascii('RIFF')) && startsWith(bytes, ascii('WEBP'), 8)) return 'webp'
  return null
}

async function headOf(blob: Blob): Promise<Uint8Array> {
  return new Uint8Array(await blob.slice(0, 16).arrayBuffer())
}

export async function sniffBlob(blob: Blob): Promise<SniffedKind | null> {
  return sniffBytes(await headOf(blob))
}

export type PreviewContent = { kind: 'pdf'; blob: Blob } | { kind: 'image'; blob: Blob }

/** The content to preview, retyped by its bytes; null when it is neither a PDF nor a common image. */
export async function previewContent(blob: Blob): Promise<PreviewContent | null> {
  const kind = await sniffBlob(blob)
  if (kind === 'pdf') return { kind: 'pdf', blob: new Blob([blob], { type: 'application/pdf' }) }
  if (kind) return { kind: 'image', blob: new Blob([blob], { type: IMAGE_TYPES[kind] }) }
  return null
}

/** A downloaded image retyped by its bytes; null when the bytes are not a common image. */
export async function imageContent(blob: Blob): Promise<Blob | null> {
  const kind = await sniffBlob(blob)
  return kind && kind !== 'pdf' ? new Blob([blob], { type: IMAGE_TYPES[kind] }) : null
}

/** Bytes for saving: typed so that no engine renders them on the way to the disk. */
export function downloadContent(blob: Blob): Blob {
  return new Blob([blob], { type: 'application/octet-stream' })
}
