import { describe, expect, it } from 'vitest'
import { sizeText, storageFill, storageLevel } from './storageText'

const KIB = 1024
const MIB = KIB * 1024
const GIB = MIB * 1024

describe('storage figures', () => {
  it.each([
    [undefined, '0 MB'],
    [0, '0 MB'],
    [-5, '0 MB'],
    [512, '512 B'],
    [1536, '2 KB'],
    [950 * MIB, '950 MB'],
    [GIB, '1.0 GB'],
    [2.26 * GIB, '2.3 GB'],
    [1.5 * 1024 * GIB, '1.5 TB'],
  ])('%s bytes are written %j', (bytes, text) => {
    expect(sizeText(bytes)).toBe(text)
  })

  it.each([
    [92, 'critical', '92%'],
    [75, 'warning', '75%'],
    [70, 'normal', '70%'],
    [130, 'critical', '100%'],
    [-3, 'normal', '0%'],
  ])('%s %% draws a %s bar of width %s', (percent, level, width) => {
    expect(storageLevel(percent)).toBe(level)
    expect(storageFill(percent)).toBe(width)
  })
})
