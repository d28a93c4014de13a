import { beforeEach, describe, expect, it } from 'vitest'
import {
  COLUMN_ORDER_KEY,
  COLUMN_WIDTHS_KEY,
  columnTemplate,
  readColumnOrder,
  readColumnWidths,
  readSort,
  reorderColumns,
  resizeTarget,
  resizedWidth,
  nextSort,
} from './columnPreferences'

beforeEach(() => localStorage.clear())

describe('stored column preferences', () => {
  it.each([
    ['missing', null, { correspondents: 272, date: 120 }],
    ['unparsable', '{oops', { correspondents: 272, date: 120 }],
    ['an array', '[300, 100]', { correspondents: 272, date: 120 }],
    ['texts and non-finite numbers', '{"correspondents":"300","date":1e999}', { correspondents: 272, date: 120 }],
    ['out of range and fractional', '{"correspondents":12.6,"date":999.4}', { correspondents: 96, date: 240 }],
    ['valid', '{"correspondents":300.4,"date":100}', { correspondents: 300, date: 100 }],
  ])('widths: %s', (_case, stored, expected) => {
    if (stored !== null) localStorage.setItem(COLUMN_WIDTHS_KEY, stored)
    expect(readColumnWidths()).toEqual(expected)
  })

  it.each([
    ['two entries', '["subject","date"]', ['subject', 'correspondents', 'date']],
    ['a repeated entry', '["subject","date","date"]', ['subject', 'correspondents', 'date']],
    ['an unknown column', '["subject","date","size"]', ['subject', 'correspondents', 'date']],
    ['not a list', '"subject"', ['subject', 'correspondents', 'date']],
    ['a valid order', '["date","subject","correspondents"]', ['date', 'subject', 'correspondents']],
  ])('order: %s', (_case, stored, expected) => {
    localStorage.setItem(COLUMN_ORDER_KEY, stored)
    expect(readColumnOrder()).toEqual(expected)
  })

  it.each([
    ['unknown column', '{"col":"size","dir":"asc"}', { col: 'date', dir: 'desc' }],
    ['bad direction', '{"col":"subject","dir":"up"}', { col: 'date', dir: 'desc' }],
    ['unparsable', 'nope', { col: 'date', dir: 'desc' }],
    ['valid', '{"col":"subject","dir":"asc"}', { col: 'subject', dir: 'asc' }],
  ])('sort: %s', (_case, stored, expected) => {
    localStorage.setItem('quorvel.classicSort.mb1', stored)
    expect(readSort('mb1')).toEqual(expected)
    expect(readSort('other')).toEqual({ col: 'date', dir: 'desc' })
  })

  it('keeps the sort of a page without mailbox under "default"', () => {
    localStorage.setItem('quorvel.classicSort.default', '{"col":"correspondents","dir":"desc"}')
    expect(readSort('')).toEqual({ col: 'correspondents', dir: 'desc' })
  })
})

describe('column operations', () => {
  it('sorts: the same column flips, another starts descending for date and ascending otherwise', () => {
    expect(nextSort({ col: 'date', dir: 'desc' }, 'date')).toEqual({ col: 'date', dir: 'asc' })
    expect(nextSort({ col: 'date', dir: 'desc' }, 'subject')).toEqual({ col: 'subject', dir: 'asc' })
    expect(nextSort({ col: 'subject', dir: 'asc' }, 'date')).toEqual({ col: 'date', dir: 'desc' })
  })

  it('moves a dropped column in front of its target', () => {
    expect(reorderColumns(['subject', 'correspondents', 'date'], 'date', 'subject')).toEqual(['date', 'subject', 'correspondents'])
    expect(reorderColumns(['subject', 'correspondents', 'date'], 'subject', 'date')).toEqual(['correspondents', 'subject', 'date'])
    expect(reorderColumns(['subject', 'correspondents', 'date'], 'date', 'date')).toEqual(['subject', 'correspondents', 'date'])
  })

  it.each([
    [['subject', 'correspondents', 'date'], 1, 'correspondents'],
    [['subject', 'correspondents', 'date'], 2, 'date'],
    [['correspondents', 'subject', 'date'], 1, 'correspondents'],
    [['date', 'correspondents', 'subject'], 2, 'correspondents'],
  ] as const)('grip of %j at %i resizes %s', (order, position, expected) => {
    expect(resizeTarget(order, position)).toBe(expected)
  })

  it('clamps a resize to the column limits', () => {
    expect(resizedWidth('date', 120, -500, true)).toBe(240)
    expect(resizedWidth('correspondents', 272, -500, false)).toBe(96)
    expect(resizedWidth('correspondents', 272, 10.4, false)).toBe(282)
  })

  it('lays out the attachment column, then the columns in order with the subject taking the rest', () => {
    // Narrow lists: correspondents and date give way down to their minimum, the subject to a share.
    expect(columnTemplate(['date', 'subject', 'correspondents'], { correspondents: 200, date: 90 })).toBe(
      '16px minmax(80px, 90px) minmax(min(240px, 35%), 1fr) minmax(96px, 200px)',
    )
  })
})
