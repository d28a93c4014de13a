import { describe, expect, it } from 'vitest'
import { formatRecipient, formatRecipients, optionalRecipients } from './recipientFormat'

describe('formatRecipient', () => {
  it.each([
    [{ email: 'a@x.org' }, 'a@x.org'],
    [{ email: 'a@x.org', name: '' }, 'a@x.org'],
    [{ email: 'a@x.org', name: 'Ann Lee' }, '"Ann Lee" <a@x.org>'],
    [{ email: 'a@x.org', name: 'Ann "The Boss" Lee' }, `"Ann 'The Boss' Lee" <a@x.org>`],
    // A trailing backslash would escape the closing quote and merge the next recipient into this one.
    [{ email: 'a@x.org', name: 'Ann\\' }, '"Ann" <a@x.org>'],
    [{ email: 'a@x.org', name: 'Ann\r\nBcc: evil@x.org' }, '"AnnBcc: evil@x.org" <a@x.org>'],
    [{ email: 'a@x.org', name: 'Tab\there\u0000\u2028' }, '"Tabhere" <a@x.org>'],
    [{ email: 'a@x.org', name: '\\\r\n' }, 'a@x.org'],
  ])('%j', (recipient, expected) => {
    expect(formatRecipient(recipient)).toBe(expected)
  })
})

describe('formatRecipients', () => {
  it('formats parsable chips and texts, joined, with the chip name first', () => {
    expect(
      formatRecipients([
        { email: 'Ann <ann@x.org>' },
        { email: 'Bob <bob@y.org>', name: 'Robert' },
        'Cy "Q" <cy@z.org>',
        { email: 'not an address' },
      ]),
    ).toBe(`"Ann" <ann@x.org>, "Robert" <bob@y.org>, "Cy 'Q" <cy@z.org>`)
  })

  it('keeps the list splitting intact for hostile names', () => {
    const text = formatRecipients([
      { email: 'a@x.org', name: 'Evil\\' },
      { email: 'b@y.org', name: 'Plain' },
    ])
    expect(text).toBe('"Evil" <a@x.org>, "Plain" <b@y.org>')
  })

  it('leaves empty lists out of requests', () => {
    expect(formatRecipients([])).toBe('')
    expect(optionalRecipients([])).toBeUndefined()
    expect(optionalRecipients([{ email: 'junk' }])).toBeUndefined()
    expect(optionalRecipients([{ email: 'a@x.org' }])).toBe('a@x.org')
  })
})
