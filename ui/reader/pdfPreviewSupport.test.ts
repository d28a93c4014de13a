import { afterEach, expect, test, vi } from 'vitest'
import { canShowPdfInline } from './pdfPreviewSupport'

afterEach(() => {
  vi.unstubAllGlobals()
})

test.each([
  ['a browser with a PDF viewer', false, true, true],
  ['a browser that does not say', false, undefined, true],
  ['a browser without a PDF viewer', false, false, false],
  ['the desktop window, whose engine claims a viewer', true, true, false],
])('%s', (_, desktop, pdfViewerEnabled, expected) => {
  if (desktop) vi.stubGlobal('__QUORVEL_HOST__', { invoke: vi.fn() })
  vi.stubGlobal('navigator', { pdfViewerEnabled })
  expect(canShowPdfInline()).toBe(expected)
})
