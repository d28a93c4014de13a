// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { createEditor, COMPOSE_TOOLBAR } from './createEditor'
import { importHtml, readEditorHtml, restoreSpaces } from './editorHtml'
import { SIGNATURE_END, SIGNATURE_START } from './signatureBlot'

// Building an editor takes a while on a busy machine.
vi.setConfig({ testTimeout: 60000 })

function newEditor() {
  const element = document.createElement('div')
  document.body.append(element)
  return createEditor(element, { toolbar: COMPOSE_TOOLBAR, placeholder: 'Write' })
}

afterEach(() => {
  document.body.innerHTML = ''
})

describe('editor HTML', () => {
  it('keeps a marked signature block through import and read-back', () => {
    const quill = newEditor()
    const html = `<p>Hello there</p><p><br></p>${SIGNATURE_START}<p>Jane <strong>Doe</strong></p>${SIGNATURE_END}`
    const first = importHtml(quill, html)
    expect(first).toContain(`${SIGNATURE_START}<p>Jane <strong>Doe</strong></p>${SIGNATURE_END}`)
    expect(first.startsWith('<p>Hello there</p>')).toBe(true)
    // Loading the editor's own HTML again gives the same HTML: a restored window stays unchanged.
    expect(importHtml(quill, first)).toBe(first)
  })

  it('writes plain spaces, keeping runs visible', () => {
    const quill = newEditor()
    const html = importHtml(quill, '<p>one two&nbsp;&nbsp;&nbsp;three</p>')
    expect(html).toBe('<p>one two&nbsp; &nbsp;three</p>')
    expect(restoreSpaces('<p>a&nbsp;b</p><p>&nbsp;x</p>')).toBe('<p>a b</p><p>&nbsp;x</p>')
  })

  it('gives the empty text for an empty editor', () => {
    const quill = newEditor()
    expect(readEditorHtml(quill)).toBe('')
    expect(importHtml(quill, '')).toBe('')
  })

  it('runs nothing from hostile markup and keeps embedded pictures', async () => {
    const quill = newEditor()
    const fired = vi.fn()
    ;(window as unknown as { __fired: () => void }).__fired = fired
    const picture = 'data:image/png;base64,iVBORw0KGgo='
    const html = importHtml(
      quill,
      `<p>Hi</p><img src="x" onerror="window.__fired()"><script>window.__fired()</script>` +
        `<p><img src="${picture}"></p>${SIGNATURE_START}<img src=y onerror="window.__fired()">${SIGNATURE_END}`,
    )
    await new Promise((resolve) => setTimeout(resolve, 20))
    expect(fired).not.toHaveBeenCalled()
    expect(html).not.toMatch(/onerror|script/i)
    expect(html).toContain(`src="${picture}"`)
    expect(quill.root.innerHTML).not.toMatch(/onerror/i)
  })
})
