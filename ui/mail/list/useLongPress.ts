/**
 * Long press on a row of a touch screen: one finger held still for 450 ms
 * selects the row (with a haptic tap). Moving, lifting or cancelling the
 * touch stops the timer. Listens on the list as a whole, so rows carry no
 * listeners of their own.
 */
import { onBeforeUnmount } from 'vue'
import { hapticTap } from './haptics'

const LONG_PRESS_MS = 450

export function useLongPress(onPress: (id: string) => void) {
  let timer = 0

  function cancel(): void {
    if (timer) clearTimeout(timer)
    timer = 0
  }

  function onTouchStart(event: TouchEvent): void {
    cancel()
    if (event.touches.length !== 1) return
    const row = (event.target as Element | null)?.closest?.('[data-message-id]')
    const id = row?.getAttribute('data-message-id')
    if (!id) return
    timer = window.setTimeout(() => {
      timer = 0
      onPress(id)
      hapticTap('medium')
    }, LONG_PRESS_MS)
  }

  onBeforeUnmount(cancel)

  return { onTouchStart, cancel }
}
