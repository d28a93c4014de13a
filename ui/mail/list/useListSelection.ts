/**
 * Pointer and keyboard selection of the message list. The selection itself
 * lives in the mail layout; the list keeps the anchor of shift-ranges, the
 * select-all box and the long-press click guard, and reports intents as the
 * list's selection events.
 */
import { computed, ref, watch, type ComputedRef, type Ref } from 'vue'

export interface SelectionEvents {
  open(id: string): void
  toggle(id: string): void
  range(ids: string[]): void
  all(ids: string[]): void
}

export interface PointerModifiers {
  shiftKey?: boolean
  ctrlKey?: boolean
  metaKey?: boolean
}

export interface ListSelection {
  selected: ComputedRef<Set<string>>
  anchor: Ref<string | null>
  allBox: Ref<boolean>
  rowClick(id: string, modifiers: PointerModifiers): void
  checkboxClick(id: string, modifiers: PointerModifiers): void
  setAllBox(checked: boolean): void
  /** A long press selects and holds off the click that follows. */
  longPress(id: string): void
  /** Keyboard range: from the anchor (or `from`) to `to`, in screen order. */
  extendTo(from: string, to: string): void
}

const LONG_PRESS_CLICK_GUARD_MS = 700

export function useListSelection(
  selectedIds: () => readonly string[],
  /** Identifiers of the rows on screen, in screen order. */
  shownIds: () => readonly string[],
  events: SelectionEvents,
  now: () => number = Date.now,
): ListSelection {
  const selected = computed(() => new Set(selectedIds()))
  const positions = computed(() => {
    const map = new Map<string, number>()
    shownIds().forEach((id, index) => map.set(id, index))
    return map
  })
  const anchor = ref<string | null>(null)
  const allBox = ref(false)
  let clickGuardUntil = 0

  watch(
    () => selectedIds().length,
    (length) => {
      if (length === 0) allBox.value = false
    },
  )

  function rangeBetween(from: string, to: string): string[] | null {
    const start = positions.value.get(from)
    const end = positions.value.get(to)
    if (start === undefined || end === undefined) return null
    const ids = shownIds()
    return ids.slice(Math.min(start, end), Math.max(start, end) + 1)
  }

  function clearTextSelection(): void {
    try {
      window.getSelection()?.removeAllRanges()
    } catch {
      // Nothing to clear.
    }
  }

  return {
    selected,
    anchor,
    allBox,
    rowClick(id, modifiers) {
      if (now() < clickGuardUntil) return
      if (modifiers.shiftKey) {
        events.range([id])
        return
      }
      if (modifiers.ctrlKey || modifiers.metaKey || selected.value.size > 0) {
        events.toggle(id)
        anchor.value = id
        return
      }
      events.open(id)
    },
    checkboxClick(id, modifiers) {
      const from = anchor.value
      if (modifiers.shiftKey && from !== null && from !== id) {
        const ids = rangeBetween(from, id)
        if (ids) {
          clearTextSelection()
          events.range(ids)
          anchor.value = id
          return
        }
      }
      events.toggle(id)
      anchor.value = id
    },
    setAllBox(checked) {
      allBox.value = checked
      events.all(checked ? [...shownIds()] : [])
    },
    longPress(id) {
      clickGuardUntil = now() + LONG_PRESS_CLICK_GUARD_MS
      events.toggle(id)
      anchor.value = id
    },
    extendTo(from, to) {
      const start = anchor.value ?? from
      const ids = rangeBetween(start, to) ?? [to]
      anchor.value ??= start
      events.range(ids)
    },
  }
}
