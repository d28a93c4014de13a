import { describe, expect, it } from 'vitest'
import { listedAttachments, readRecipientList } from './recipients'
import type { Attachment } from './types'

describe('readRecipientList', () => {
  it.each<[string, unknown, unknown]>([
    ['a list with address records', [{ name: 'Ann', address: 'ann@q.test' }, { address: 'bob@q.test' }, 'c@q.test'], [
      { name: 'Ann', email: 'ann@q.test' },
      { name: '', email: 'bob@q.test' },
      'c@q.test',
    ]],
    ['a record with both keeps its email', [{ email: 'e@q.test', address: 'a@q.test' }], [{ email: 'e@q.test', address: 'a@q.test' }]],
    ['a JSON list', '[{"address":"ann@q.test"}]', [{ name: '', email: 'ann@q.test' }]],
    ['JSON that is not a list', '{"email":"ann@q.test"}', ['{"email":"ann@q.test"}']],
    ['a comma-separated text', ' ann@q.test, ,"Bob" <bob@q.test> ', ['ann@q.test', '"Bob" <bob@q.test>']],
    ['an empty text', '', []],
    ['nothing', undefined, []],
    ['a number', 7, []],
  ])('reads %s', (_, value, expected) => {
    expect(readRecipientList(value)).toEqual(expected)
  })
})

describe('listedAttachments', () => {
  const part = (over: Partial<Attachment>): Attachment => ({
    blobId: 'b',
    filename: 'f',
    contentType: 'image/png',
    size: 1,
    ...over,
  })

  it('leaves out inline parts the body shows through cid:, and keeps every other part', () => {
    const html = '<p><img src="cid:Logo@Q.test"><img src=\'cid:chart%40q.test\'></p>'
    const parts = [
      part({ blobId: 'logo', disposition: 'inline', contentId: '<logo@q.test> ' }),
      part({ blobId: 'chart', disposition: 'inline', contentId: 'chart@q.test' }),
      part({ blobId: 'unused', disposition: 'inline', contentId: '<other@q.test>' }),
      part({ blobId: 'no-id', disposition: 'inline' }),
      part({ blobId: 'attached', disposition: 'attachment', contentId: '<logo@q.test>' }),
    ]
    expect(listedAttachments(parts, html).map((p) => p.blobId)).toEqual(['unused', 'no-id', 'attached'])
  })

  it('lists every part when there is no HTML body', () => {
    const parts = [part({ blobId: 'logo', disposition: 'inline', contentId: 'logo@q.test' })]
    expect(listedAttachments(parts, undefined)).toEqual(parts)
  })
})
