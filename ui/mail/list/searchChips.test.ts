import { describe, expect, it } from 'vitest'
import { parseSearchQuery } from '../searchQuery'
import { chipTitle, queryWithout, splitQuery } from './searchChips'

/** What a text asks the service for, independent of term order. */
function meaning(query: string): string[] {
  return parseSearchQuery(query)
    .map((term) => `${term.negated ? '-' : ''}${term.operator ?? (term.quoted ? 'phrase' : 'word')}=${term.value}`)
    .sort()
}

describe('search chips', () => {
  it.each([
    ['hello from:bob', [['from', 'bob', false], [null, 'hello', false]]],
    ['hello from:bob subject:"two words" -spam', [['from', 'bob', false], ['subject', 'two words', false], [null, 'hello', false], [null, 'spam', true]]],
    ['-from:bob', [['from', 'bob', true]]],
    ['subject:"say \\"hi\\" \\\\ now" tail', [['subject', 'say "hi" \\ now', false], [null, 'tail', false]]],
    ['"exact phrase" -"not this"', [[null, 'exact phrase', false], [null, 'not this', true]]],
    ['from: bob', [[null, 'from:', false], [null, 'bob', false]]],
    ['unknown:word', [[null, 'unknown:word', false]]],
  ])('splits %s', (query, expected) => {
    expect(splitQuery(query).map((chip) => [chip.operator, chip.value, chip.negated])).toEqual(expected)
  })

  it('keeps the quotes in the raw text and shows the value without them', () => {
    const [chip] = splitQuery('subject:"two words"')
    expect(chip.raw).toBe('subject:"two words"')
    expect(chipTitle(chip)).toBe('subject: two words')
    expect(chipTitle(splitQuery('-from:bob')[0])).toBe('-from: bob')
  })

  it.each([
    ['hello from:bob', 'hello', 'from:bob'],
    ['-from:bob hello', '-from:bob', 'hello'],
    ['a subject:"x \\" y" -"p q" b', 'a', 'subject:"x \\" y" -"p q" b'],
    ['has:attachment -label:work "p q"', '"p q"', 'has:attachment -label:work'],
  ])('removing a chip of %s keeps the meaning of the rest', (query, removed, rest) => {
    const chips = splitQuery(query)
    const index = chips.findIndex((chip) => chip.raw === removed)
    expect(index).toBeGreaterThanOrEqual(0)
    expect(meaning(queryWithout(chips, index))).toEqual(meaning(rest))
  })
})
