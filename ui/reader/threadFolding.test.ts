import { expect, test } from 'vitest'
import { hiddenPositions, initiallyFolded, threadItems } from './threadFolding'

function layout(n: number): string {
  return threadItems(n, false)
    .map((item) => (item.kind === 'message' ? String(item.index) : `[${item.count}]`))
    .join(' ')
}

test.each([
  [4, '0 1 2 3'],
  [5, '0 [2] 3 4'],
  [10, '0 [7] 8 9'],
  [12, '0 [8] 9 10 11'],
  [20, '0 [15] 16 17 18 19'],
  [25, '0 [20] 21 22 23 24'],
  [60, '0 [53] 54 55 56 57 58 59'],
])('a conversation of %i messages', (n, expected) => {
  expect(layout(n)).toBe(expected)
})

test('show all lists every message, and the hidden middle is what the counter stood for', () => {
  expect(threadItems(12, true)).toHaveLength(12)
  expect(hiddenPositions(12)).toEqual([1, 2, 3, 4, 5, 6, 7, 8])
  expect(hiddenPositions(4)).toEqual([])
})

test('a conversation opens with every read message but the last folded', () => {
  const folded = initiallyFolded([
    { _id: 'a', isRead: true },
    { _id: 'b', isRead: false },
    { _id: 'c', isRead: true },
    { _id: 'd', isRead: true },
  ])
  expect([...folded]).toEqual(['a', 'c'])
})
