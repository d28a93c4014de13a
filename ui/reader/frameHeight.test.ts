import { expect, test } from 'vitest'
import { nextFrameHeight, type FrameMetrics } from './frameHeight'

const metrics = (overrides: Partial<FrameMetrics>): FrameMetrics => ({
  bodyScrollHeight: 0,
  bodyOffsetHeight: 0,
  rootScrollHeight: 0,
  rootOffsetHeight: 0,
  viewportHeight: 0,
  ...overrides,
})

test.each([
  ['the largest measure plus room', metrics({ bodyScrollHeight: 300, bodyOffsetHeight: 280, rootOffsetHeight: 310 }), null, 318],
  ['never below 32 px', metrics({ bodyScrollHeight: 3 }), null, 32],
  ['fractions round up', metrics({ rootOffsetHeight: 100.2 }), null, 109],
  ['within 2 px of the last height: nothing', metrics({ bodyScrollHeight: 300 }), 306, null],
  ['3 px away: set', metrics({ bodyScrollHeight: 300 }), 305, 308],
  ['content overflowing the frame counts', metrics({ bodyScrollHeight: 100, rootScrollHeight: 500, viewportHeight: 108 }), 108, 508],
])('%s', (_, measured, last, expected) => {
  expect(nextFrameHeight(measured, last)).toBe(expected)
})

test('a frame whose content fits does not grow on repeated measurements', () => {
  // The root's scroll height never drops below the frame's own height; it must not feed back into it.
  let height = 128
  for (let i = 0; i < 10; i++) {
    const next = nextFrameHeight(
      metrics({ bodyScrollHeight: 120, bodyOffsetHeight: 120, rootOffsetHeight: 120, rootScrollHeight: height, viewportHeight: height }),
      height,
    )
    if (next !== null) height = next
  }
  expect(height).toBe(128)
})
