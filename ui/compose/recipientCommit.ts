/**
 * Text typed into a recipient field becomes a chip only on Enter, "," or ";"
 * (leaving keeps a pasted list as typed). Before a message goes anywhere,
 * each field's typed text is committed as Enter would; what still stands
 * afterwards is not an address the message could go to.
 */
import { nextTick } from 'vue'

function fieldInput(field: Element | null | undefined): HTMLInputElement | null {
  return field?.querySelector('input') ?? null
}

/**
 * Commits the typed text of the given fields; answers with the first text
 * that did not become a chip, or null when every field is clean.
 */
export async function commitTypedRecipients(fields: ReadonlyArray<Element | null | undefined>): Promise<string | null> {
  let pressed = false
  for (const field of fields) {
    const input = fieldInput(field)
    if (!input || !input.value.trim()) continue
    input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }))
    pressed = true
  }
  if (!pressed) return null
  // The fields hand their chips up through their model watchers.
  await nextTick()
  await nextTick()
  for (const field of fields) {
    const text = fieldInput(field)?.value.trim()
    if (text) return text
  }
  return null
}
