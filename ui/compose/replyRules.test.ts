import { describe, expect, it } from 'vitest'
import { initialRecipients, type RecipientSource } from './replyRecipients'
import { defaultReplySubject, sentSubject } from './replySubject'
import { draftThreading, threadingHeaders } from './replyThreading'
import type { ReplyMode } from './replyTypes'

const ME = 'Me@Quorvel.test'

describe('initial recipients', () => {
  const ownToThree: RecipientSource = {
    fromAddress: 'me@quorvel.test',
    fromName: 'Me',
    toAddresses: [{ name: 'Ann', email: 'ann@x.test' }, 'bob@x.test', 'cid@x.test'],
  }
  const fromA: RecipientSource = {
    fromAddress: 'a@x.test',
    fromName: 'Alice',
    toAddresses: ['me@quorvel.test', '"Bee" <B@x.test>'],
    ccAddresses: ['ME@quorvel.test', { email: 'b@X.TEST', name: 'Other B' }, 'no address here', { name: 'Empty' }],
  }

  it.each<[string, RecipientSource, ReplyMode, Array<{ email: string; name?: string }>]>([
    ['reply to own message goes to its first recipient', ownToThree, 'reply', [{ email: 'ann@x.test', name: 'Ann' }]],
    ['reply goes to the sender with its name', fromA, 'reply', [{ email: 'a@x.test', name: 'Alice' }]],
    ['reply all leaves me out and takes B once, first spelling wins', fromA, 'replyall', [
      { email: 'a@x.test', name: 'Alice' },
      { email: 'B@x.test', name: 'Bee' },
    ]],
    ['reply all to own message leaves the sender out', ownToThree, 'replyall', [
      { email: 'ann@x.test', name: 'Ann' },
      { email: 'bob@x.test' },
      { email: 'cid@x.test' },
    ]],
    ['forward starts empty', fromA, 'forward', []],
    ['an unparsable sender gives nobody', { fromAddress: 'not an address', toAddresses: [] }, 'reply', []],
  ])('%s', (_, message, mode, expected) => {
    expect(initialRecipients(message, mode, ME)).toEqual(expected)
  })
})

describe('default subject', () => {
  it.each<[string, ReplyMode, string]>([
    ['Re: Re: x', 'reply', 'Re: Re: x'],
    ['Fwd: x', 'reply', 'Re: x'],
    ['Re: x', 'forward', 'Fwd: x'],
    ['fw:   x ', 'replyall', 'Re: x'],
    ['FWD:x', 'forward', 'Fwd: x'],
    ['Reports', 'reply', 'Re: Reports'],
    ['', 'reply', 'Re: '],
  ])('%j answered by %s is %j', (subject, mode, expected) => {
    expect(defaultReplySubject(subject, mode)).toBe(expected)
  })

  it('sends the typed subject trimmed, else the default', () => {
    expect(sentSubject('  Mine ', 'Re: x')).toBe('Mine')
    expect(sentSubject('   ', 'Re: x')).toBe('Re: x')
  })
})

describe('threading headers', () => {
  it.each<[string, Parameters<typeof threadingHeaders>[0], ReturnType<typeof threadingHeaders>]>([
    ['no ids', { messageId: '', inReplyTo: '' }, {}],
    ['only its own id', { messageId: '<m3@x.test>', inReplyTo: '' }, { inReplyTo: '<m3@x.test>', references: '<m3@x.test>' }],
    ['its parent without a chain', { messageId: '<m3@x.test>', inReplyTo: '<m2@x.test>' }, {
      inReplyTo: '<m3@x.test>',
      references: '<m2@x.test> <m3@x.test>',
    }],
    ['its References chain, folded, then its own id', {
      messageId: '<m3@x.test>',
      inReplyTo: '<m2@x.test>',
      headers: { references: '<m0@x.test>\r\n <m1@x.test> <m2@x.test>' },
    }, { inReplyTo: '<m3@x.test>', references: '<m0@x.test> <m1@x.test> <m2@x.test> <m3@x.test>' }],
    ['bare ids get angle brackets', { messageId: 'm3@x.test', inReplyTo: 'm2@x.test' }, {
      inReplyTo: '<m3@x.test>',
      references: '<m2@x.test> <m3@x.test>',
    }],
  ])('%s', (_, message, expected) => {
    expect(threadingHeaders(message)).toEqual(expected)
  })
})

describe('threading kept in a reply draft', () => {
  it.each<[string, Parameters<typeof draftThreading>[0], ReturnType<typeof draftThreading>]>([
    ['the detail fields', { inReplyTo: '<m3@x.test>', references: ['<m1@x.test>', '<m3@x.test>'] }, {
      inReplyTo: '<m3@x.test>',
      references: '<m1@x.test> <m3@x.test>',
    }],
    ['the raw headers', { inReplyTo: '', headers: { 'in-reply-to': '<m3@x.test>', references: '<m1@x.test>\n <m3@x.test>' } }, {
      inReplyTo: '<m3@x.test>',
      references: '<m1@x.test> <m3@x.test>',
    }],
    ['a fresh draft', { inReplyTo: '', references: [] }, {}],
  ])('%s', (_, detail, expected) => {
    expect(draftThreading(detail)).toEqual(expected)
  })
})
