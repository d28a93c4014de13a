/**
 * Starting a drag of conversations from the list onto a folder: the drag
 * carries the identifiers under the thread type, and shows a pill with how
 * many conversations move in place of the browser's row snapshot.
 */
import { THREAD_DRAG_TYPE } from '../threadDrag'

/** The selection when the dragged row is part of it, else that row alone. */
export function draggedIds(id: string, selection: readonly string[], selected: ReadonlySet<string>): string[] {
  return selected.has(id) ? [...selection] : [id]
}

const PILL_OFFSET_X = 12

function createPill(text: string): HTMLElement {
  const pill = document.createElement('div')
  pill.className = 'quorvel-drag-pill'
  pill.textContent = text
  Object.assign(pill.style, {
    position: 'fixed',
    top: '-1000px',
    left: '-1000px',
    padding: '6px 14px',
    borderRadius: '9999px',
    background: '#0391b7',
    color: '#ffffff',
    font: '700 13px/1.3 system-ui, sans-serif',
    boxShadow: '0 4px 14px rgba(15, 23, 42, 0.25)',
    whiteSpace: 'nowrap',
    pointerEvents: 'none',
    zIndex: '9999',
  } satisfies Partial<CSSStyleDeclaration>)
  return pill
}

/**
 * Fills the drag data and sets the pill as drag picture. The pill is removed
 * when the drag ends, whichever way it ends.
 */
export function startThreadDrag(event: DragEvent, ids: readonly string[], pillText: string): void {
  const transfer = event.dataTransfer
  if (!transfer) return
  transfer.effectAllowed = 'move'
  transfer.setData(THREAD_DRAG_TYPE, JSON.stringify(ids))
  transfer.setData('text/plain', ids.join(','))

  const pill = createPill(pillText)
  document.body.appendChild(pill)
  try {
    transfer.setDragImage(pill, -PILL_OFFSET_X, Math.round(pill.offsetHeight / 2))
  } catch {
    // A drag without a custom picture still moves the conversations.
  }
  const target = event.target
  const remove = () => {
    pill.remove()
    target?.removeEventListener('dragend', remove)
  }
  target?.addEventListener('dragend', remove)
  // Some engines never deliver dragend to a node that left the document
  // (a virtualised row scrolled away); a later drop or end anywhere cleans up.
  window.addEventListener('dragend', remove, { once: true })
  window.addEventListener('drop', remove, { once: true })
}
