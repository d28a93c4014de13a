import { describe, expect, it } from 'vitest'
import { chipsFromTyped, chipsDiffer, mergeSuggestions, readToken, serviceSuggestions } from './recipientToken'

const known = (email: string) => (email === 'pat@x.org' ? 'Pat' : undefined)

describe('readToken', () => {
  it.each([
    ['  Ann@X.org ', { email: 'ann@x.org', usable: true }],
    ['Ann Lee <Ann@X.org>', { email: 'ann@x.org', name: 'Ann Lee', usable: true }],
    ['"Ann Lee" < ann@x.org >', { email: 'ann@x.org', name: 'Ann Lee', usable: true }],
    ['Ann Lee (ann@x.org)', { email: 'ann@x.org', name: 'Ann Lee', usable: true }],
    ['PAT@x.org', { email: 'pat@x.org', name: 'Pat', usable: true }],
    ['ann', { email: 'ann', usable: false }],
    ['a@b.org c@d.org', { email: 'a@b.org c@d.org', usable: false }],
    ['Ann <ann@localhost>', { email: 'ann@localhost', name: 'Ann', usable: false }],
  ])('%j', (piece, expected) => {
    expect(readToken(piece, known)).toEqual(expected)
  })
})

describe('chipsFromTyped', () => {
  it('adds the usable pieces, drops the invalid middle one and skips existing chips', () => {
    expect(chipsFromTyped('a@x.org; nope , b@y.org, A@X.org, pat@x.org', [{ email: 'pat@x.org' }], known)).toEqual([
      { email: 'a@x.org' },
      { email: 'b@y.org' },
    ])
    expect(chipsFromTyped('nope', [])).toEqual([])
  })
})

describe('mergeSuggestions', () => {
  const book = Array.from({ length: 10 }, (_, i) => ({ email: `ann${i}@x.org` }))
  const service = Array.from({ length: 5 }, (_, i) => ({ email: `svc${i}@x.org`, name: `Svc ${i}` }))

  it('fills up to 8 from the book before the service', () => {
    const list = mergeSuggestions('ann', book.slice(0, 8), service, [])
    expect(list).toHaveLength(8)
    expect(list.every((entry) => entry.email.startsWith('ann'))).toBe(true)
  })

  it('appends service entries not in the book and removes the query and chips', () => {
    const list = mergeSuggestions(
      'ANN1@x.org',
      [{ email: 'ann1@x.org' }, { email: 'ann2@x.org' }],
      [{ email: 'Ann2@X.org' }, { email: 'svc@x.org' }, { email: 'chip@x.org' }],
      [{ email: 'CHIP@x.org' }],
    )
    expect(list.map((entry) => entry.email)).toEqual(['ann2@x.org', 'svc@x.org'])
    expect(mergeSuggestions('  ', book, service, [])).toEqual([])
  })
})

describe('serviceSuggestions', () => {
  it('keeps entries with an address and leaves missing names out', () => {
    expect(serviceSuggestions([{ email: 'a@x.org', name: '' }, { name: 'no address' }, { email: 'b@x.org', name: 'B' }, null])).toEqual([
      { email: 'a@x.org' },
      { email: 'b@x.org', name: 'B' },
    ])
    expect(serviceSuggestions(undefined)).toEqual([])
  })
})

describe('chipsDiffer', () => {
  it('compares by length, address and name', () => {
    expect(chipsDiffer([{ email: 'a@x.org' }], [{ email: 'a@x.org', name: '' }])).toBe(false)
    expect(chipsDiffer([{ email: 'a@x.org' }], [{ email: 'a@x.org', name: 'A' }])).toBe(true)
    expect(chipsDiffer([], [{ email: 'a@x.org' }])).toBe(true)
  })
})
