/** Whether the window is narrow (phone-sized): the view then shortens names and offers "Back". */
import { onBeforeUnmount, ref } from 'vue'

const NARROW_QUERY = '(max-width: 767px)'

export function useNarrowScreen() {
  const narrow = ref(false)
  let query: MediaQueryList | null = null
  const onChange = (event: MediaQueryListEvent) => {
    narrow.value = event.matches
  }
  try {
    query = typeof window.matchMedia === 'function' ? window.matchMedia(NARROW_QUERY) : null
  } catch {
    query = null
  }
  if (query) {
    narrow.value = query.matches
    query.addEventListener?.('change', onChange)
  }
  onBeforeUnmount(() => query?.removeEventListener?.('change', onChange))
  return narrow
}
