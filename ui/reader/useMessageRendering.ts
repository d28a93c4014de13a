/**
 * The device's choice of renderer for HTML bodies, shared by every message
 * view of the page: "inline" (the default) or "frame".
 */
import { readonly, ref } from 'vue'
import { readStorage, writeStorage } from '@/shell/storage'

export type MessageRenderingMode = 'inline' | 'frame'

export const MESSAGE_RENDERING_KEY = 'quorvel.messageRendering'

function storedMode(): MessageRenderingMode {
  return readStorage(MESSAGE_RENDERING_KEY) === 'frame' ? 'frame' : 'inline'
}

const mode = ref<MessageRenderingMode>(storedMode())

function setMode(next: MessageRenderingMode): void {
  mode.value = next === 'frame' ? 'frame' : 'inline'
  writeStorage(MESSAGE_RENDERING_KEY, mode.value)
}

/** Reads the stored choice again (after another part of the page changed storage directly). */
function reload(): void {
  mode.value = storedMode()
}

export function useMessageRendering() {
  return { mode: readonly(mode), setMode, reload }
}
