/**
 * Conversations dragged from the message list onto a sidebar folder: which
 * row shows itself as the target, and what a drop hands on. One row at a
 * time is highlighted; the open folder never is, and never takes the drop.
 */
import { ref } from 'vue'
import { hasThreadDragType } from '../threadDrag'
import { acceptsDrop, droppedIds } from './dropTargets'

export interface FolderDropOptions {
  activeFolder: () => string
  systemSlugs: () => readonly string[]
  onDrop: (slug: string, ids: string[]) => void
}

export function useFolderDrop(options: FolderDropOptions) {
  const highlighted = ref<string | null>(null)

  function takes(slug: string): boolean {
    return acceptsDrop(slug, options.systemSlugs())
  }

  /** Drag entering or moving over a row. */
  function over(slug: string, event: DragEvent): void {
    if (!takes(slug) || !hasThreadDragType(event.dataTransfer?.types)) return
    event.preventDefault()
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'move'
    if (slug !== options.activeFolder()) highlighted.value = slug
  }

  /** Moving between a row's own parts is no leaving. */
  function leave(slug: string, event: DragEvent): void {
    const into = event.relatedTarget as Node | null
    const row = event.currentTarget as Node | null
    if (into && row && row.contains(into)) return
    if (highlighted.value === slug) highlighted.value = null
  }

  function drop(slug: string, event: DragEvent): void {
    highlighted.value = null
    if (!takes(slug)) return
    event.preventDefault()
    if (slug === options.activeFolder()) return
    const ids = droppedIds(event.dataTransfer)
    if (ids.length > 0) options.onDrop(slug, ids)
  }

  /** A drag that ended anywhere else leaves no row highlighted. */
  function reset(): void {
    highlighted.value = null
  }

  return { highlighted, over, leave, drop, reset }
}
