import { describe, expect, it } from 'vitest'
import { parseThreadDragData } from './threadDrag'

describe('dragged conversation data', () => {
  it.each([
    ['["a","b"]', ['a', 'b']],
    ['a, b ,,c', ['a', 'b', 'c']],
    ['only-one', ['only-one']],
    ['12345', ['12345']],
    ['[1, "x", null, ""]', ['x']],
    ['{"ids":["a"]}', []],
    ['', []],
    [null, []],
  ])('%s gives %j', (data, ids) => {
    expect(parseThreadDragData(data)).toEqual(ids)
  })
})
