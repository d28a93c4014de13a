/**
 * Whether the command palette shows, and the text it opens with: one state
 * for the whole application, so any view can open it.
 */
import { readonly, ref } from 'vue'

const isOpen = ref(false)
const initialText = ref('')

function open(text = ''): void {
  initialText.value = text
  isOpen.value = true
}

function close(): void {
  isOpen.value = false
}

function toggle(): void {
  if (isOpen.value) close()
  else open('')
}

export function useCommandPalette() {
  return { isOpen: readonly(isOpen), initialText: readonly(initialText), open, close, toggle }
}
