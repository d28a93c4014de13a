import { describe, expect, it } from 'vitest'
import { neighbourRow, shortcutTarget, type TargetState } from './shortcutTargets'

const OPEN = ['m1', 'm2']
const SELECTED = ['r3', 'r4']

describe('shortcut targets', () => {
  it.each<[string, boolean, TargetState, ReturnType<typeof shortcutTarget>]>([
    ['archive: the open conversation before the selection', false, { conversation: OPEN, selection: SELECTED, cursor: 'r9' }, { kind: 'conversation', ids: OPEN }],
    ['archive: the selection before the cursor row', false, { conversation: [], selection: SELECTED, cursor: 'r9' }, { kind: 'selection', ids: SELECTED }],
    ['archive: the cursor row when nothing else', false, { conversation: [], selection: [], cursor: 'r9' }, { kind: 'row', ids: ['r9'] }],
    ['star: the selection before the open conversation', true, { conversation: OPEN, selection: SELECTED, cursor: 'r9' }, { kind: 'selection', ids: SELECTED }],
    ['star: the open conversation before the cursor row', true, { conversation: OPEN, selection: [], cursor: 'r9' }, { kind: 'conversation', ids: OPEN }],
    ['star: the cursor row last', true, { conversation: [], selection: [], cursor: 'r9' }, { kind: 'row', ids: ['r9'] }],
    ['nothing to act on', true, { conversation: [], selection: [], cursor: null }, null],
  ])('%s', (_name, selectionFirst, state, expected) => {
    expect(shortcutTarget(selectionFirst, state)).toEqual(expected)
  })
})

describe('the neighbouring conversation', () => {
  const rows = [
    { latest: { _id: 'a' }, messages: [{ _id: 'a' }] },
    { latest: { _id: 'b' }, messages: [{ _id: 'b0' }, { _id: 'b' }] },
    { latest: { _id: 'c' }, messages: [{ _id: 'c' }] },
  ]

  it.each<[string | null, 1 | -1, string | null]>([
    ['a', 1, 'b'],
    ['b0', 1, 'c'],
    ['b', -1, 'a'],
    ['c', 1, null],
    ['a', -1, null],
    ['gone', 1, null],
    [null, 1, null],
  ])('from %s by %i is %s', (open, step, expected) => {
    expect(neighbourRow(rows, open, step)).toBe(expected)
  })
})
