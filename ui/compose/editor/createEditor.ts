/**
 * The rich-text editor of every place where mail is written: one setup, with
 * the toolbar given by the caller.
 */
import Quill from 'quill'
import { SignatureBlot } from './signatureBlot'

/** A toolbar description as the editor takes it: groups of formats, or false for none. */
export type EditorToolbar = ReadonlyArray<ReadonlyArray<string | Record<string, unknown>>> | false

/** The compose window's toolbar. */
export const COMPOSE_TOOLBAR: EditorToolbar = [
  ['bold', 'italic', 'underline', 'strike'],
  [{ list: 'ordered' }, { list: 'bullet' }],
  [{ align: [] }],
  ['blockquote'],
  ['link', 'image'],
  ['clean'],
]

/** Pictures the image button embeds as data addresses: PNG, GIF, JPEG, BMP and icons. */
export const EMBEDDED_PICTURE_TYPES = [
  'image/png',
  'image/gif',
  'image/jpeg',
  'image/bmp',
  'image/x-icon',
  'image/vnd.microsoft.icon',
] as const

let registered = false

function registerFormats(): void {
  if (registered) return
  Quill.register(SignatureBlot, true)
  registered = true
}

export interface EditorOptions {
  toolbar: EditorToolbar
  placeholder?: string
}

export function createEditor(element: HTMLElement, options: EditorOptions): Quill {
  registerFormats()
  return new Quill(element, {
    theme: 'snow',
    placeholder: options.placeholder ?? '',
    modules: {
      toolbar: options.toolbar === false ? false : options.toolbar.map((group) => [...group]),
      uploader: { mimetypes: [...EMBEDDED_PICTURE_TYPES] },
    },
  })
}
