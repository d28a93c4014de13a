import { afterEach, describe, expect, it } from 'vitest'
import { feedSeenAddresses } from '@/mail/recipientFeed'
import { recipientName } from '@/mail/list/recipientNames'
import type { MessageSummary } from '@/api/types'
import { RecipientBook, connectRecipientBook, parseBookAddress } from './recipientBook'

describe('parseBookAddress', () => {
  it.each([
    ['', null],
    ['Ann@Example.ORG', { email: 'ann@example.org' }],
    ['"Ann Lee" <Ann@X.org>', { email: 'ann@x.org', name: 'Ann Lee' }],
    ['Ann<ann@x.org>', { email: 'ann@x.org', name: 'Ann' }],
    ['<ann@x.org>', { email: 'ann@x.org' }],
    ['Ann <ann@x.org> trailing', null],
    ['Ann <no-at-sign>', null],
    ['ann@localhost', null],
    ['two words@x.org', null],
  ])('%j', (text, expected) => {
    expect(parseBookAddress(text)).toEqual(expected)
  })
})

describe('RecipientBook', () => {
  it('keeps first-seen order and lets a later name fill in without moving the entry', () => {
    const book = new RecipientBook()
    book.add('zed@x.org')
    book.add('Amy <amy@x.org>')
    book.add('ZED@X.org', 'Zed Zulu')
    book.add('zed@x.org', 'Other')
    book.add('Amy Parsed <amy@x.org>', '')
    expect(book.all()).toEqual([
      { email: 'zed@x.org', name: 'Zed Zulu' },
      { email: 'amy@x.org', name: 'Amy' },
    ])
  })

  it('prefers a given name over a parsed one and skips what it cannot read', () => {
    const book = new RecipientBook()
    book.addMany(['Parsed <a@x.org>', { email: 'b@x.org', name: 'Bee' }, { name: 'no address' }, 42, 'junk'])
    book.add('Parsed <c@x.org>', 'Given')
    expect(book.all()).toEqual([
      { email: 'a@x.org', name: 'Parsed' },
      { email: 'b@x.org', name: 'Bee' },
      { email: 'c@x.org', name: 'Given' },
    ])
  })

  it('suggests prefix matches before contains matches, each in first-seen order', () => {
    const book = new RecipientBook()
    book.add('someone@jonesco.org')
    book.add('x1@x.org', 'Jonathan')
    book.add('JOAN@x.org')
    book.add('y@x.org', 'Jon Snow')
    expect(book.suggest('  JON ').map((entry) => entry.email)).toEqual(['x1@x.org', 'y@x.org', 'someone@jonesco.org'])
    expect(book.suggest('')).toEqual([])
  })

  it('stops walking once the prefix list is full', () => {
    const book = new RecipientBook()
    book.add('contains-ann@x.org')
    for (let i = 0; i < 10; i++) book.add(`ann${i}@x.org`)
    const found = book.suggest('ann', 3)
    expect(found.map((entry) => entry.email)).toEqual(['ann0@x.org', 'ann1@x.org', 'ann2@x.org'])
    expect(book.suggest('ann')).toHaveLength(6)
  })
})

describe('connectRecipientBook', () => {
  let disconnect: (() => void) | null = null
  afterEach(() => disconnect?.())

  it('collects listed senders with names and recipients, and names recipients in lists', () => {
    const book = new RecipientBook()
    disconnect = connectRecipientBook(book)
    feedSeenAddresses([
      { fromAddress: 'Boss@Corp.org', fromName: 'The Boss', toAddresses: ['me@x.org', { name: 'Pat', email: 'pat@x.org' }] },
    ] as unknown as MessageSummary[])
    expect(book.all()).toEqual([{ email: 'boss@corp.org', name: 'The Boss' }, { email: 'me@x.org' }, { email: 'pat@x.org' }])
    expect(recipientName('BOSS@corp.org')).toBe('The Boss')
  })
})
