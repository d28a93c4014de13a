/**
 * Test-only page for the real-browser tests of the message renderers: mounts
 * the inline renderer, the frame renderer or the whole message view with a
 * given body and reports what they drew. Never part of the product build.
 */
import { createApp, h, markRaw, nextTick, ref, type Component } from 'vue'
import { i18n } from '@/shell/i18n'
import { useTheme } from '@/shell/useTheme'
import './harness.css'
import AttachmentPreviewDialog from '@/reader/AttachmentPreviewDialog.vue'
import MailEmailView from '@/reader/MailEmailView.vue'
import { previewContent } from '@/reader/fileSniffing'
import MailFrameBody from '@/reader/MailFrameBody.vue'
import MailHtmlBody from '@/reader/MailHtmlBody.vue'
import type { ReaderMessage } from '@/reader/readerTypes'

type Renderer = 'inline' | 'frame'

interface BodyRequest {
  renderer: Renderer
  html: string
  loadImages?: boolean
  dark?: boolean
}

interface ViewRequest {
  messages: ReaderMessage[]
  subject?: string
  folder?: string
  currentMailbox?: string
}

declare global {
  interface Window {
    __hits: number
    __opened: Array<{ url: string; target?: string; features?: string }>
    __harness: {
      renderBody(request: BodyRequest): Promise<void>
      setLoadImages(value: boolean): Promise<void>
      mountView(request: ViewRequest): Promise<void>
      /** Previews a file given as base64 the way the message view does; false when it is not previewable. */
      mountPreview(base64: string, filename: string): Promise<boolean>
      setTheme(dark: boolean): void
    }
  }
}

window.__hits = 0
window.__opened = []
// Records what the page asks to open instead of opening it.
window.open = ((url?: string | URL, target?: string, features?: string) => {
  window.__opened.push({ url: String(url ?? ''), target, features })
  return null
}) as typeof window.open

const view = ref<{ component: Component; props: Record<string, unknown> } | null>(null)
const renderCount = ref(0)

const app = createApp({
  render: () =>
    view.value
      ? h('div', { id: 'stage', style: 'max-width: 900px; margin: 0 auto;' }, [
          h(view.value.component, { ...view.value.props, key: renderCount.value }),
        ])
      : null,
})
app.use(i18n)
app.mount('#app')

function frameLoaded(): Promise<void> {
  return new Promise((resolve) => {
    const frame = document.querySelector<HTMLIFrameElement>('#stage iframe')
    if (!frame) return resolve()
    frame.addEventListener('load', () => setTimeout(resolve, 700), { once: true })
  })
}

window.__harness = {
  async renderBody(request) {
    const component = request.renderer === 'inline' ? MailHtmlBody : MailFrameBody
    renderCount.value++
    view.value = {
      component: markRaw(component),
      props: { html: request.html, loadImages: request.loadImages ?? false, dark: request.dark ?? false },
    }
    await nextTick()
    if (request.renderer === 'frame') await frameLoaded()
  },
  async setLoadImages(value) {
    if (!view.value) return
    const isFrame = view.value.component === MailFrameBody
    view.value = { ...view.value, props: { ...view.value.props, loadImages: value } }
    await nextTick()
    if (isFrame) await frameLoaded()
  },
  async mountView(request) {
    renderCount.value++
    view.value = {
      component: markRaw(MailEmailView),
      props: {
        threadMessages: request.messages,
        threadSubject: request.subject ?? request.messages[0]?.subject ?? '',
        currentMailbox: request.currentMailbox ?? '',
        mailboxId: '',
        currentFolder: request.folder ?? 'inbox',
        loadingBodyIds: new Set<string>(),
      },
    }
    await nextTick()
  },
  async mountPreview(base64, filename) {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))
    const content = await previewContent(new Blob([bytes], { type: 'application/pdf' }))
    if (!content) return false
    const attachment = { blobId: 'preview', filename, contentType: content.blob.type, size: bytes.length }
    renderCount.value++
    view.value = {
      component: markRaw(AttachmentPreviewDialog),
      props: {
        preview: { attachment, message: {}, kind: content.kind, url: URL.createObjectURL(content.blob), loading: false, error: '' },
        downloading: false,
      },
    }
    await nextTick()
    return true
  },
  setTheme(dark) {
    useTheme().setPreference(dark ? 'dark' : 'light')
  },
}
