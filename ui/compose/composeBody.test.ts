import { describe, expect, it } from 'vitest'
import { withAppendedHtml, withAutomaticSignature, withPickedSignature, withoutMarkedSignature } from './composeBody'

const mark = (html: string) => `<!--quorvel-sig-->${html}<!--/quorvel-sig-->`

describe('body changes', () => {
  it.each([
    ['', '<p>Sig</p>', '<p>Sig</p>'],
    ['<p>Hi</p>', ' <p>Sig</p> ', '<p>Hi</p><p><br></p><p><br></p><p>Sig</p>'],
    ['<p>Hi</p><p>Sig</p>', '<p>Sig</p>', '<p>Hi</p><p>Sig</p>'],
    ['<p>Hi</p>', '   ', '<p>Hi</p>'],
  ])('automatic signature: %j + %j', (body, signature, expected) => {
    expect(withAutomaticSignature(body, signature)).toBe(expected)
  })

  it('replaces the picked signature and removes it without touching the rest', () => {
    const once = withPickedSignature('<p>Hi</p>', '<p>A</p>')
    expect(once).toBe(`<p>Hi</p><p><br></p>${mark('<p>A</p>')}`)
    const twice = withPickedSignature(once, '<p>B</p>')
    expect(twice).toBe(`<p>Hi</p><p><br></p>${mark('<p>B</p>')}`)
    expect(withPickedSignature('', '<p>A</p>')).toBe(mark('<p>A</p>'))
    expect(withoutMarkedSignature(`${twice}<p>after</p>`)).toBe('<p>Hi</p><p>after</p>')
    expect(withAppendedHtml('<p>Hi</p>', '<p>AI</p>')).toBe('<p>Hi</p><p><br></p><p>AI</p>')
  })
})
