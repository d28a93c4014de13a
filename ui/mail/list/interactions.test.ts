import { describe, expect, it } from 'vitest'
import { pullOffset, pullRotation } from './pullGesture'
import { snoozePresets } from './snoozePresets'
import { nextStarValue, variantsInUse } from './starVariants'
import { classifyMove, commits, swipeOffset, type GesturePhase } from './swipeGesture'
import { leftSwipeAction, rightSwipeAction, swipeAppearance } from './swipeActions'

describe('star button stepping', () => {
  const inUse = variantsInUse(['red-star', 'yellow-star'])
  it.each([
    [null, false, 'yellow-star'],
    ['yellow-star', false, 'red-star'],
    ['red-star', false, null],
    ['yellow-star', true, 'red-star'],
    ['red-star', true, 'yellow-star'],
    ['green-check', false, 'yellow-star'],
  ])('%j (shift %j) → %j', (current, shift, expected) => {
    expect(nextStarValue(current, inUse, shift)).toBe(expected)
  })

  it('uses the yellow star alone when nothing is in use', () => {
    expect(variantsInUse([])).toEqual(['yellow-star'])
    expect(variantsInUse(undefined)).toEqual(['yellow-star'])
    expect(nextStarValue('yellow-star', variantsInUse([]))).toBeNull()
  })
})

describe('swipe gesture', () => {
  function run(moves: Array<[number, number]>): GesturePhase {
    return moves.reduce<GesturePhase>((phase, [dx, dy]) => classifyMove(phase, dx, dy), 'pending')
  }

  it('never turns a vertical scroll that starts slightly sideways into a swipe', () => {
    expect(run([[3, 2], [6, 9], [40, 60], [120, 80]])).toBe('scroll')
  })

  it('becomes a swipe once the horizontal movement passes 10 px', () => {
    expect(run([[5, 1], [9, 2]])).toBe('pending')
    expect(run([[5, 1], [9, 2], [11, 3]])).toBe('swipe')
  })

  it('follows the finger only towards a side with an action, within the row', () => {
    expect(swipeOffset(500, 300, true, true)).toBe(300)
    expect(swipeOffset(-40, 300, true, false)).toBe(0)
    expect(commits(120, 300)).toBe(true)
    expect(commits(-119, 300)).toBe(false)
  })

  it.each([
    ['inbox', 'archive', 'none', 'archive', null],
    ['trash', 'archive', 'archive', 'delete', 'restore'],
    ['spam', undefined, undefined, 'delete', 'not-spam'],
    ['inbox', undefined, undefined, 'delete', 'unread'],
  ])('in %s with settings %j / %j: left %j, right %j', (folder, left, right, expectedLeft, expectedRight) => {
    expect(swipeAppearance(leftSwipeAction(folder, left), folder)?.action ?? null).toBe(expectedLeft)
    expect(swipeAppearance(rightSwipeAction(folder, right), folder)?.action ?? null).toBe(expectedRight)
  })

  it('labels delete as permanent in Trash and Spam', () => {
    expect(swipeAppearance('delete', 'trash')?.label).toBe('deleteForever')
    expect(swipeAppearance('delete', 'inbox')?.label).toBe('trash')
  })
})

describe('pull to refresh', () => {
  it('follows the finger to the threshold, then resists', () => {
    expect(pullOffset(40)).toBe(40)
    expect(pullOffset(72)).toBe(72)
    expect(pullOffset(172)).toBeCloseTo(107)
    expect(pullRotation(100)).toBe(288)
  })
})

describe('snooze presets', () => {
  const at = (date: Date, key: string) => snoozePresets(date).find((preset) => preset.key === key)?.at
  it('moves "later today" to tomorrow after 15:00', () => {
    expect(at(new Date(2024, 5, 12, 16, 0), 'later-today')).toEqual(new Date(2024, 5, 13, 15, 0))
    expect(at(new Date(2024, 5, 12, 9, 0), 'later-today')).toEqual(new Date(2024, 5, 12, 15, 0))
  })

  it('picks the following Saturday and Monday', () => {
    const saturday = new Date(2024, 5, 15, 10, 0)
    expect(at(saturday, 'this-weekend')).toEqual(new Date(2024, 5, 22, 8, 0))
    expect(at(saturday, 'next-week')).toEqual(new Date(2024, 5, 17, 8, 0))
    expect(at(new Date(2024, 5, 17, 10, 0), 'next-week')).toEqual(new Date(2024, 5, 24, 8, 0))
    expect(at(saturday, 'someday')).toBeNull()
  })
})
