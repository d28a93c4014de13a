import { describe, expect, it } from 'vitest'
import { isUsableAddress, parseAddress, parseAddresses } from './addressParser'

describe('parseAddress', () => {
  it.each([
    ['', null],
    ['   ', null],
    ['Ann.Lee@Example.COM', { email: 'Ann.Lee@Example.COM' }],
    ['  "ann@example.com"  ', { email: 'ann@example.com' }],
    ['Ann Lee <Ann@Example.com>', { email: 'Ann@Example.com', name: 'Ann Lee' }],
    ['"Lee, Ann" <ann@example.com>  ', { email: 'ann@example.com', name: 'Lee, Ann' }],
    ['<ann@example.com>', { email: 'ann@example.com' }],
    ['"" <ann@example.com>', { email: 'ann@example.com' }],
    ['Ann < ann@example.com >', { email: 'ann@example.com', name: 'Ann' }],
    // Angle brackets around something that is no address: the first address-shaped run wins.
    ['Ann "the" ann@example.com <nope>', { email: 'ann@example.com', name: 'Ann the' }],
    ['write to bob@mail.example.org today', { email: 'bob@mail.example.org', name: 'write to' }],
    ['bob@localhost', null],
    ['bob@.com', null],
    ['no address here', null],
  ])('%j', (input, expected) => {
    expect(parseAddress(input)).toEqual(expected)
  })
})

describe('parseAddresses', () => {
  it('splits a text outside quotes and brackets and drops pieces without an address', () => {
    expect(parseAddresses('"Lee, Ann" <ann@x.org>; junk, bob@y.org,')).toEqual([
      { email: 'ann@x.org', name: 'Lee, Ann' },
      { email: 'bob@y.org' },
    ])
  })

  it('reads each list text as one address and takes records as they are', () => {
    expect(
      parseAddresses(['Ann <ann@x.org>', { email: 'Bob@Y.org', name: 'Bob' }, { email: '' }, 'nothing', { name: 'x' }]),
    ).toEqual([{ email: 'ann@x.org', name: 'Ann' }, { email: 'Bob@Y.org', name: 'Bob' }])
  })

  it('gives an empty list for absent input', () => {
    expect(parseAddresses(undefined)).toEqual([])
    expect(parseAddresses(null)).toEqual([])
  })
})

describe('isUsableAddress', () => {
  it.each([
    ['a@b.c', true],
    ['a.b+c@sub.example.org', true],
    ['a b@c.d', false],
    ['a@b', false],
    ['a@b.', false],
    ['@b.c', false],
    ['a@@b.c', false],
  ])('%s → %s', (address, usable) => {
    expect(isUsableAddress(address)).toBe(usable)
  })
})
