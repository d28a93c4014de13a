/**
 * Links in message bodies open outside the application: through the desktop
 * host's opener (which accepts only mail, phone and web addresses), or in a
 * new browser tab that gets neither an opener nor a referrer.
 */
import { invokeHost, isDesktopHost } from '@/shell/hostBridge'
import { mapAreaAt } from './imageMapAreas'
import { normaliseUrl } from './remoteUrl'

const OPENABLE = new Set(['mailto:', 'tel:', 'http:', 'https:'])

/** The address to open, normalised, or null when it is not a mail, phone or web address. */
export function openableUrl(href: string | null | undefined): string | null {
  if (!href) return null
  const text = normaliseUrl(href)
  // Only absolute addresses: relative ones would point into the application.
  if (!/^(?:mailto:|tel:|https?:\/\/)/i.test(text)) return null
  let url: URL
  try {
    url = new URL(text)
  } catch {
    return null
  }
  return OPENABLE.has(url.protocol) ? url.href : null
}

export async function openExternalUrl(href: string | null | undefined): Promise<void> {
  const url = openableUrl(href)
  if (!url) return
  if (isDesktopHost()) {
    try {
      await invokeHost('opener', 'open_url', { url })
    } catch (error) {
      console.error('Failed to open link:', error)
    }
    return
  }
  window.open(url, '_blank', 'noopener,noreferrer')
}

function linkOf(event: Event): Element | null {
  const path = event.composedPath()
  for (const target of path) {
    if (target instanceof Element || (target as Node | null)?.nodeType === 1) {
      const element = target as Element
      if ((element.localName === 'a' || element.localName === 'area') && element.hasAttribute('href')) return element
    }
  }
  const first = path[0] as Element | undefined
  return first?.nodeType === 1 && 'clientX' in event ? mapAreaAt(first, event as MouseEvent) : null
}

/**
 * Routes clicks on links inside a rendered body (a shadow root or a frame
 * document) to the opener. Returns the function that stops it.
 */
export function interceptLinkClicks(root: EventTarget): () => void {
  const onClick = (event: Event) => {
    const link = linkOf(event)
    if (!link) return
    if (event.type === 'auxclick' && (event as MouseEvent).button !== 1) return
    event.preventDefault()
    void openExternalUrl(link.getAttribute('href'))
  }
  root.addEventListener('click', onClick)
  root.addEventListener('auxclick', onClick)
  return () => {
    root.removeEventListener('click', onClick)
    root.removeEventListener('auxclick', onClick)
  }
}
