import { describe, expect, it } from 'vitest'
import { areaCovers } from './imageMapAreas'

describe('areaCovers', () => {
  it.each([
    ['rect', '0,0,80,30', { x: 79, y: 29 }, true],
    ['rect', '0,0,80,30', { x: 80, y: 10 }, false],
    [null, '80, 30, 0, 0', { x: 10, y: 10 }, true],
    ['circle', '50,50,10', { x: 57, y: 57 }, true],
    ['circle', '50,50,10', { x: 58, y: 58 }, false],
    ['poly', '0,0 40,0 0,40', { x: 10, y: 10 }, true],
    ['poly', '0,0 40,0 0,40', { x: 30, y: 30 }, false],
    ['default', null, { x: 999, y: 999 }, true],
    ['rect', '0,0,x', { x: 1, y: 1 }, false],
  ])('%s %s at %o: %s', (shape, coords, point, covered) => {
    expect(areaCovers(shape, coords, point)).toBe(covered)
  })
})
