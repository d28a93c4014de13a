import { describe, expect, test } from 'vitest'
import type { Attachment } from '@/api/types'
import { isImageAttachment, isPdfAttachment, listedAttachments, resolveInlineImages } from './attachmentRules'

const part = (overrides: Partial<Attachment>): Attachment => ({
  blobId: 'b',
  filename: 'f',
  contentType: 'application/octet-stream',
  size: 1,
  ...overrides,
})

describe('listed attachments', () => {
  test('an inline image the body refers to is drawn, not listed; the same file unreferenced is listed', () => {
    const html = '<p><img src="CID:Logo@Example"></p>'
    const attachments = [
      part({ blobId: 'logo', disposition: 'inline', contentId: '<logo@example>' }),
      part({ blobId: 'photo', disposition: 'inline', contentId: '<photo@example>' }),
      part({ blobId: 'doc', disposition: 'attachment', contentId: '<logo@example>' }),
      part({ blobId: '', filename: 'no-id' }),
    ]
    expect(listedAttachments(attachments, html).map((a) => a.blobId)).toEqual(['photo', 'doc'])
  })
})

describe('inline image sources', () => {
  const urls = new Map([['m1:logo@example', 'blob:local/1']])
  test.each([
    ['double quotes', '<img src="cid:logo@example">', '<img src="blob:local/1">'],
    ['single quotes, upper case, brackets', "<IMG SRC='CID:<Logo@Example>'>", "<IMG SRC='blob:local/1'>"],
    ['no local copy yet', '<img src="cid:other@example">', '<img src="cid:other@example">'],
    ['not a source', '<a href="cid:logo@example">x</a>', '<a href="cid:logo@example">x</a>'],
  ])('%s', (_, html, expected) => {
    expect(resolveInlineImages(html, 'm1', urls)).toBe(expected)
  })
})

test.each([
  [{ contentType: 'image/png', filename: 'a.bin' }, true, false],
  [{ contentType: 'application/octet-stream', filename: 'SCAN.HEIC' }, true, false],
  [{ contentType: 'application/pdf', filename: 'a' }, false, true],
  [{ contentType: 'application/octet-stream', filename: 'report.PDF' }, false, true],
  [{ contentType: 'text/html', filename: 'page.html' }, false, false],
])('kind of %o', (attachment, image, pdf) => {
  expect(isImageAttachment(attachment)).toBe(image)
  expect(isPdfAttachment(attachment)).toBe(pdf)
})
