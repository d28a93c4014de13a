import { describe, expect, it } from 'vitest'
import { countText, pageSizeOf, totalPageCount } from './paging'

describe('paging', () => {
  it.each([
    [25, 25],
    [100, 100],
    [30, 50],
    ['25', 50],
    [undefined, 50],
  ])('page size setting %j → %i', (setting, expected) => {
    expect(pageSizeOf(setting)).toBe(expected)
  })

  it.each([
    { rows: 120, server: null, more: false, expected: 3 },
    { rows: 0, server: null, more: false, expected: 1 },
    { rows: 120, server: 500, more: false, expected: 10 },
    { rows: 120, server: 100, more: false, expected: 3 },
    { rows: 100, server: null, more: true, expected: 3 },
    { rows: 100, server: 90, more: true, expected: 3 },
  ])('$rows rows, server total $server, more $more → $expected pages', ({ rows, server, more, expected }) => {
    expect(totalPageCount({ rows, pageSize: 50, serverTotalCount: server, hasMoreOnServer: more })).toBe(expected)
  })

  it.each([
    { page: 1, rows: 120, server: 1200, more: false, infinite: false, expected: { kind: 'range', start: '1', end: '50', total: '1,200' } },
    { page: 3, rows: 120, server: 120, more: false, infinite: false, expected: { kind: 'range', start: '101', end: '120', total: '120' } },
    { page: 1, rows: 200, server: 150, more: true, infinite: false, expected: { kind: 'range', start: '1', end: '50', total: '200+' } },
    { page: 1, rows: 2500, server: null, more: false, infinite: true, expected: { kind: 'emails', count: '2,500' } },
    { page: 1, rows: 120, server: null, more: false, infinite: false, expected: null },
    { page: 1, rows: 0, server: 10, more: false, infinite: true, expected: null },
  ])('count text on page $page of $rows rows (server $server)', ({ page, rows, server, more, infinite, expected }) => {
    expect(countText({ page, rows, pageSize: 50, serverTotalCount: server, hasMoreOnServer: more, infiniteList: infinite })).toEqual(expected)
  })
})
