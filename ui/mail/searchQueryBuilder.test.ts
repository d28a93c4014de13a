import { afterEach, describe, expect, it } from 'vitest'
import { defaultSearchForm, buildSearchQuery, type AdvancedSearchForm } from './searchQueryBuilder'
import { parseSearchQuery } from './searchQuery'

const originalZone = process.env.TZ

afterEach(() => {
  process.env.TZ = originalZone
})

function form(changes: Partial<AdvancedSearchForm>): AdvancedSearchForm {
  return { ...defaultSearchForm(), ...changes }
}

describe('the search options text', () => {
  it.each<[string, Partial<AdvancedSearchForm>, string]>([
    ['defaults', {}, 'in:anywhere'],
    ['a two-word sender and two excluded words', { from: 'Ann Example', doesntHave: 'spam  ads' }, 'from:"Ann Example" -spam -ads in:anywhere'],
    ['fields in their order', { subject: 'report', to: 'bob@x.org', from: 'ann', hasTheWords: ' budget  2024 ' }, 'from:ann to:bob@x.org subject:report budget  2024 in:anywhere'],
    ['a small size', { size: 5, sizeUnit: 'KB', sizeOp: 'smaller' }, 'smaller:5K in:anywhere'],
    ['a large size', { size: 2, sizeUnit: 'MB', sizeOp: 'larger' }, 'larger:2M in:anywhere'],
    ['size 0', { size: 0 }, 'in:anywhere'],
    ['folder and attachment', { searchIn: 'archive', hasAttachment: true }, 'in:archive has:attachment'],
    ['a value with a quote', { from: '"bob' }, 'from:"\\"bob" in:anywhere'],
    ['a value with a backslash and space', { subject: 'a\\b c' }, 'subject:"a\\\\b c" in:anywhere'],
    ['an excluded word with a quote', { doesntHave: 'x"y' }, '-"x\\"y" in:anywhere'],
    ['terms "Has words" already holds', { hasTheWords: 'hello in:anywhere has:attachment', hasAttachment: true }, 'hello in:anywhere has:attachment'],
    ['another folder than "Has words" names', { hasTheWords: 'in:inbox', searchIn: 'sent' }, 'in:inbox in:sent'],
  ])('%s', (_case, changes, expected) => {
    expect(buildSearchQuery(form(changes))).toBe(expected)
  })

  it('quoted values read back as the values typed', () => {
    const text = buildSearchQuery(form({ from: 'Ann "the" \\Boss', subject: 'x' }))
    const [from, subject] = parseSearchQuery(text)
    expect([from.value, subject.value]).toEqual(['Ann "the" \\Boss', 'x'])
  })

  it.each([
    ['America/Los_Angeles'],
    ['UTC'],
    ['Australia/Sydney'],
  ])('counts the window in calendar days in %s', (zone) => {
    process.env.TZ = zone
    expect(buildSearchQuery(form({ dateWithin: '2w', dateAnchor: '2024-03-15' }))).toBe('after:2024/03/01 before:2024/03/29 in:anywhere')
    // Across the spring daylight-saving change in both hemispheres' calendars.
    expect(buildSearchQuery(form({ dateWithin: '1w', dateAnchor: '2024-03-31' }))).toBe('after:2024/03/24 before:2024/04/07 in:anywhere')
    expect(buildSearchQuery(form({ dateWithin: '1m', dateAnchor: '2024-03-10' }))).toBe('after:2024/02/09 before:2024/04/09 in:anywhere')
    expect(buildSearchQuery(form({ dateWithin: '1y', dateAnchor: '2024-01-01' }))).toBe('after:2023/01/01 before:2024/12/31 in:anywhere')
  })

  it.each([
    ['America/Los_Angeles', 'after:2024/06/09 before:2024/06/11'],
    ['Australia/Sydney', 'after:2024/06/10 before:2024/06/12'],
  ])('takes today in the device calendar as the anchor when none is given (%s)', (zone, expected) => {
    process.env.TZ = zone
    // 2024-06-11 03:00 UTC is still the 10th in California and already the 11th in Sydney.
    const now = new Date(Date.UTC(2024, 5, 11, 3, 0))
    expect(buildSearchQuery(form({ dateWithin: '1d' }), now)).toBe(`${expected} in:anywhere`)
  })
})
