import { expect, test } from 'vitest'
import { downloadContent, imageContent, previewContent, sniffBytes } from './fileSniffing'

const bytes = (...values: Array<number | string>) =>
  new Uint8Array(values.flatMap((v) => (typeof v === 'string' ? Array.from(v, (c) => c.charCodeAt(0)) : [v])))

test.each([
  ['a PDF', bytes('%PDF-1.7\n'), 'pdf'],
  ['a PNG', bytes(0x89, 'PNG', 0x0d, 0x0a, 0x1a, 0x0a, 0), 'png'],
  ['a JPEG', bytes(0xff, 0xd8, 0xff, 0xe0), 'jpeg'],
  ['a GIF', bytes('GIF89a'), 'gif'],
  ['a WebP', bytes('RIFF', 0, 0, 0, 0, 'WEBPVP8 '), 'webp'],
  ['a RIFF that is not WebP', bytes('RIFF', 0, 0, 0, 0, 'WAVE'), null],
  ['HTML', bytes('<html><script>'), null],
  ['an SVG', bytes('<svg xmlns='), null],
  ['PDF text further in', bytes(' %PDF-1.4'), null],
  ['too short', bytes('%PD'), null],
])('%s', (_, content, kind) => {
  expect(sniffBytes(content)).toBe(kind)
})

test('previews are typed by their bytes, never by what the sender claimed', async () => {
  const realPdf = await previewContent(new Blob(['%PDF-1.4 body'], { type: 'text/html' }))
  expect(realPdf?.kind).toBe('pdf')
  expect(realPdf?.blob.type).toBe('application/pdf')

  expect(await previewContent(new Blob(['<html><script>alert(1)</script>'], { type: 'application/pdf' }))).toBeNull()

  const png = await previewContent(new Blob([bytes(0x89, 'PNG', 0x0d, 0x0a, 0x1a, 0x0a)], { type: 'image/svg+xml' }))
  expect(png).toMatchObject({ kind: 'image' })
  expect(png?.blob.type).toBe('image/png')

  expect(await imageContent(new Blob(['%PDF-1.4']))).toBeNull()
  expect(downloadContent(new Blob(['<html>'], { type: 'text/html' })).type).toBe('application/octet-stream')
})
