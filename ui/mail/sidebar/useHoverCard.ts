/**
 * The card a rail button shows while the pointer or the focus is on it. It
 * opens at once; leaving hides it a moment later, so that the pointer can
 * cross the gap into the card, and coming back within that moment keeps it.
 */
import { onBeforeUnmount, onMounted, ref } from 'vue'

export const HOVER_CARD_HIDE_MS = 120

export interface HoverCardAnchor {
  key: string
  /** Distances of the button's top and bottom edges from the top of the window, in pixels. */
  top: number
  bottom: number
  /** Distance of the rail's right edge from the left of the window. */
  left: number
}

export function useHoverCard(hideDelayMs: number = HOVER_CARD_HIDE_MS) {
  const card = ref<HoverCardAnchor | null>(null)
  let timer: ReturnType<typeof setTimeout> | null = null

  function keep(): void {
    if (timer !== null) clearTimeout(timer)
    timer = null
  }

  function show(key: string, anchor: Element | null): void {
    keep()
    const rect = anchor?.getBoundingClientRect()
    card.value = { key, top: rect ? rect.top : 0, bottom: rect ? rect.bottom : 0, left: rect ? rect.right : 0 }
  }

  function hide(): void {
    keep()
    card.value = null
  }

  function hideLater(): void {
    keep()
    timer = setTimeout(() => {
      timer = null
      card.value = null
    }, hideDelayMs)
  }

  // Escape hides the card wherever the focus is, since a card shown by the pointer holds no focus.
  function onKeydown(event: KeyboardEvent): void {
    if (event.key === 'Escape' && card.value) hide()
  }

  onMounted(() => window.addEventListener('keydown', onKeydown))
  onBeforeUnmount(() => {
    keep()
    window.removeEventListener('keydown', onKeydown)
  })

  /**
   * Where the card goes: beside its button, lined up with the button's top,
   * or, for a button in the lower half of the window, with its bottom.
   */
  function placement(viewportHeight: number): Record<string, string> {
    const anchor = card.value
    if (!anchor) return {}
    const left = `${anchor.left + 8}px`
    if (anchor.top > viewportHeight / 2) return { left, bottom: `${Math.max(8, viewportHeight - anchor.bottom)}px` }
    return { left, top: `${Math.max(8, anchor.top)}px` }
  }

  return { card, show, hide, hideLater, keep, placement }
}
