import { describe, expect, it } from 'vitest'
import { attachmentSizeText, isBlockedAttachment } from './attachmentRules'

describe('blocked attachment types', () => {
  it.each([
    ['a.EXE', true],
    ['a.exe.', true],
    ['invoice.exe ', true],
    ['invoice.exe. . ', true],
    ['x.pdf.exe', true],
    ['setup.Ps1', true],
    ['x.exe.pdf', false],
    ['archive.tar.gz', false],
    ['noext', false],
    ['exe', false],
  ])('%j blocked: %s', (name, blocked) => {
    expect(isBlockedAttachment(name)).toBe(blocked)
  })
})

describe('attachment size texts', () => {
  it.each([
    [0, '0 B'],
    [undefined, '0 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1536, '1.5 KB'],
    [1048575, '1024 KB'],
    [1048576, '1 MB'],
    [5 * 1048576 + 300000, '5.3 MB'],
  ])('%j bytes read %j', (size, text) => {
    expect(attachmentSizeText(size)).toBe(text)
  })
})
