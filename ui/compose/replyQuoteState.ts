/**
 * The quote of an open inline reply: cleaned once from the answered message,
 * with the pictures it shows by content id put in as data addresses (the way
 * the editor's own pictures travel), hidden until asked for, then editable
 * with remote content held back until images are allowed, and cleaned again
 * for sending.
 */
import { computed, nextTick, ref, shallowRef, watch, type Ref } from 'vue'
import type { Attachment } from '@/api/types'
import { hasRemoteContent } from '@/reader/contentGuard'
import { inlineImageKey, normaliseContentId, referencedParts, resolveInlineImages } from '@/reader/attachmentRules'
import {
  attributionLine,
  holdBackRemoteContent,
  quoteSourceHtml,
  restoreRemoteContent,
  sanitizeQuoteHtml,
  type QuoteSource,
} from './replyQuote'

export interface QuotedMessage extends QuoteSource {
  _id: string
  attachments?: Attachment[]
}

export interface ReplyQuoteOptions {
  message: () => QuotedMessage
  /** Loads a part of the answered message; it fails when the part cannot be had. */
  fetchPart: (attachment: Attachment) => Promise<Blob>
  /** The mailbox's image policy: remote images shown without asking. */
  imagesAlways: () => boolean
  blockedTitle: () => string
}

function dataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader()
    reader.onload = () => resolve(String(reader.result ?? ''))
    reader.onerror = () => reject(reader.error ?? new Error('Could not read the picture'))
    reader.readAsDataURL(blob)
  })
}

export function useReplyQuote(options: ReplyQuoteOptions) {
  const pictures = shallowRef(new Map<string, string>())
  const shown = ref(false)
  const imagesAllowed = ref(false)
  const area: Ref<HTMLElement | null> = ref(null)

  const attribution = computed(() => attributionLine(options.message()))
  /** The cleaned quote as received, with its content-id pictures once they have arrived. */
  const clean = computed(() => {
    const message = options.message()
    const source = resolveInlineImages(quoteSourceHtml(message), message._id, pictures.value)
    return sanitizeQuoteHtml(source)
  })
  const showImages = computed(() => options.imagesAlways() || imagesAllowed.value)
  const hasRemote = computed(() => !showImages.value && hasRemoteContent(clean.value))

  async function loadPictures(): Promise<void> {
    const message = options.message()
    const found = new Map<string, string>()
    for (const { attachment, contentId } of referencedParts(message.attachments, message.bodyHtml)) {
      try {
        found.set(inlineImageKey(message._id, contentId), await dataUrl(await options.fetchPart(attachment)))
      } catch (error) {
        console.warn('Failed to load a quoted picture:', error)
      }
    }
    if (found.size === 0) return
    pictures.value = found
    // A quote already open keeps its edits; only its pictures are filled in.
    const live = area.value
    if (!live) return
    for (const image of Array.from(live.querySelectorAll('img'))) {
      const source = image.getAttribute('src') ?? ''
      if (!/^cid:/i.test(source)) continue
      const url = found.get(inlineImageKey(message._id, normaliseContentId(source.replace(/^cid:/i, ''))))
      if (url) image.setAttribute('src', url)
    }
  }

  function fill(html: string): void {
    if (area.value) area.value.innerHTML = showImages.value ? html : holdBackRemoteContent(html, options.blockedTitle())
  }

  async function show(): Promise<void> {
    shown.value = true
    await nextTick()
    fill(clean.value)
  }

  /** Shows the held-back images, keeping what the user changed. */
  function allowImages(): void {
    const edited = area.value ? restoreRemoteContent(area.value.innerHTML) : clean.value
    imagesAllowed.value = true
    fill(edited)
  }

  /** The quoted HTML that goes out: the edited area cleaned again, or the quote as received. */
  function finalHtml(): string {
    if (shown.value && area.value) return sanitizeQuoteHtml(restoreRemoteContent(area.value.innerHTML))
    return clean.value
  }

  watch(
    () => options.message()._id,
    () => void loadPictures(),
    { immediate: true },
  )

  return { area, shown, attribution, clean, hasRemote, show, allowImages, finalHtml }
}
