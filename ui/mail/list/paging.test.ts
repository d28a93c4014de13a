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

  // `messages` above `rows`: conversations group several messages, so the service's message count is no row count.
  it.each([
    { rows: 120, messages: 120, server: null, more: false, expected: 3 },
    { rows: 0, messages: 0, server: null, more: false, expected: 1 },
    { rows: 120, messages: 120, server: 500, more: false, expected: 3 },
    { rows: 120, messages: 120, server: 500, more: true, expected: 10 },
    { rows: 100, messages: 100, server: null, more: true, expected: 3 },
    { rows: 100, messages: 100, server: 90, more: true, expected: 3 },
    { rows: 152, messages: 190, server: 190, more: false, expected: 4 },
    { rows: 160, messages: 200, server: 450, more: true, expected: 5 },
  ])('$rows rows of $messages messages, server total $server, more $more → $expected pages', ({ rows, messages, server, more, expected }) => {
    expect(totalPageCount({ rows, messages, pageSize: 50, serverTotalCount: server, hasMoreOnServer: more })).toBe(expected)
  })

  it.each([
    { page: 1, rows: 120, messages: 120, server: 1200, more: true, infinite: false, expected: { kind: 'range', start: '1', end: '50', total: '1,200' } },
    { page: 3, rows: 120, messages: 120, server: 120, more: false, infinite: false, expected: { kind: 'range', start: '101', end: '120', total: '120' } },
    { page: 1, rows: 200, messages: 200, server: 150, more: true, infinite: false, expected: { kind: 'range', start: '1', end: '50', total: '200+' } },
    { page: 1, rows: 2500, messages: 2500, server: null, more: false, infinite: true, expected: { kind: 'emails', count: '2,500' } },
    { page: 1, rows: 0, messages: 0, server: 10, more: false, infinite: true, expected: null },
    // Every message held, grouped into fewer rows: the rows are the total.
    { page: 4, rows: 152, messages: 190, server: 190, more: false, infinite: false, expected: { kind: 'range', start: '151', end: '152', total: '152' } },
    // Grouped rows with more on the service: how many rows follow is unknown.
    { page: 1, rows: 160, messages: 200, server: 450, more: true, infinite: false, expected: { kind: 'range', start: '1', end: '50', total: '160+' } },
    // Search results carry no folder total.
    { page: 1, rows: 9, messages: 9, server: null, more: false, infinite: false, expected: { kind: 'range', start: '1', end: '9', total: '9' } },
  ])('count text on page $page of $rows rows of $messages messages (server $server, more $more)', ({ page, rows, messages, server, more, infinite, expected }) => {
    expect(countText({ page, rows, messages, pageSize: 50, serverTotalCount: server, hasMoreOnServer: more, infiniteList: infinite })).toEqual(expected)
  })
})
