/**
 * Keyboard use of the list as a grid with an active row (the
 * active-descendant pattern, since rows come and go as they scroll): arrows,
 * Page Up/Down, Home and End move it, Shift extends the selection, Space
 * selects, Enter opens, Ctrl/Cmd+A selects the page.
 */
import { ref, watch, type Ref } from 'vue'
import type { ListSelection } from './useListSelection'

export interface ListKeyboardSource {
  scroller: Ref<HTMLElement | null>
  /** Identifiers of the rows on screen, in screen order. */
  shownIds: () => readonly string[]
  rowHeight: () => number
  /** Index of the row holding the open conversation, or -1. */
  openIndex: () => number
  /** Changes when another folder or search is shown. */
  listIdentity: () => string | undefined
  scrollToIndex(index: number): void
  open(id: string): void
}

export function useListKeyboard(source: ListKeyboardSource, selection: ListSelection) {
  const activeIndex = ref(-1)
  const focused = ref(false)
  // The active row is outlined only while the keyboard drives the list, as
  // focus rings are elsewhere; a pointer click just moves it quietly.
  const keyboardDriven = ref(false)
  // "j" and "k" move the active row while the focus is elsewhere on the page; it shows then too.
  const shortcutDriven = ref(false)

  watch(source.listIdentity, () => {
    activeIndex.value = -1
  })
  watch(
    () => source.shownIds().length,
    (length) => {
      if (activeIndex.value >= length) activeIndex.value = length - 1
    },
  )

  function moveTo(index: number, extend: boolean): void {
    const ids = source.shownIds()
    if (ids.length === 0) return
    const previous = activeIndex.value
    const next = Math.max(0, Math.min(ids.length - 1, index))
    activeIndex.value = next
    source.scrollToIndex(next)
    if (extend && previous >= 0) selection.extendTo(ids[previous], ids[next])
  }

  /** One row down (1) or up (-1) from the active row; the first step lands on the open row, else the first. */
  function step(delta: 1 | -1): void {
    if (source.shownIds().length === 0) return
    keyboardDriven.value = true
    shortcutDriven.value = true
    const current = activeIndex.value
    if (current < 0) moveTo(Math.max(0, source.openIndex()), false)
    else moveTo(current + delta, false)
  }

  function onKeydown(event: KeyboardEvent): void {
    if (event.target !== source.scroller.value) return
    const ids = source.shownIds()
    if (ids.length === 0) return
    keyboardDriven.value = true
    const current = activeIndex.value
    const pageRows = Math.max(1, Math.floor((source.scroller.value?.clientHeight ?? 0) / source.rowHeight()) - 1)
    switch (event.key) {
      case 'ArrowDown':
        moveTo(current + 1, event.shiftKey)
        break
      case 'ArrowUp':
        moveTo(current < 0 ? 0 : current - 1, event.shiftKey)
        break
      case 'PageDown':
        moveTo(current + pageRows, event.shiftKey)
        break
      case 'PageUp':
        moveTo(current - pageRows, event.shiftKey)
        break
      case 'Home':
        moveTo(0, event.shiftKey)
        break
      case 'End':
        moveTo(ids.length - 1, event.shiftKey)
        break
      case ' ':
        if (current < 0) moveTo(0, false)
        else selection.checkboxClick(ids[current], { shiftKey: event.shiftKey })
        break
      case 'Enter':
        if (current >= 0) source.open(ids[current])
        break
      case 'a':
      case 'A':
        if (!(event.ctrlKey || event.metaKey)) return
        selection.setAllBox(true)
        break
      default:
        return
    }
    event.preventDefault()
  }

  function onFocus(event: FocusEvent): void {
    if (event.target !== source.scroller.value) return
    focused.value = true
    try {
      keyboardDriven.value = source.scroller.value?.matches(':focus-visible') ?? false
    } catch {
      keyboardDriven.value = false
    }
    if (activeIndex.value < 0 && source.shownIds().length > 0) activeIndex.value = Math.max(0, source.openIndex())
  }

  function onBlur(): void {
    focused.value = false
  }

  /** A pointer picked a row: it becomes the active one, without the keyboard outline. */
  function pointerAt(index: number): void {
    keyboardDriven.value = false
    shortcutDriven.value = false
    activeIndex.value = index
  }

  function isOutlined(index: number): boolean {
    return (focused.value || shortcutDriven.value) && keyboardDriven.value && index === activeIndex.value
  }

  return { activeIndex, step, onKeydown, onFocus, onBlur, pointerAt, isOutlined }
}
