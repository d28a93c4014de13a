import { readFileSync } from 'node:fs'
import { resolve } from 'node:path'
import { describe, expect, it } from 'vitest'
import { BODY_FONT_FAMILY } from './bodyFonts'

const families = (list: string) => list.split(',').map((family) => family.trim())

describe('font stack', () => {
  it('puts every text font before the emoji fonts, with a named fallback ahead of the generic family', () => {
    const list = families(BODY_FONT_FAMILY)
    const firstEmoji = list.findIndex((family) => /emoji/i.test(family))
    expect(firstEmoji).toBeGreaterThan(list.indexOf('sans-serif'))
    expect(list.slice(firstEmoji).every((family) => /emoji/i.test(family))).toBe(true)
    expect(list.indexOf('system-ui')).toBe(0)
    expect(list.indexOf("'DejaVu Sans'")).toBeLessThan(list.indexOf('sans-serif'))
  })

  it('is the same list the page and font-sans use', () => {
    const css = readFileSync(resolve(__dirname, '../shell/style.css'), 'utf8')
    const declared = /--font-sans:\s*([^;]+);/.exec(css)?.[1] ?? ''
    expect(families(declared.replace(/\s+/g, ' '))).toEqual(families(BODY_FONT_FAMILY))
  })
})
