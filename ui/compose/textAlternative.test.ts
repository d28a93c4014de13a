import { describe, expect, it } from 'vitest'
import { htmlToText, textToHtml } from './textAlternative'

describe('htmlToText', () => {
  it.each([
    ['', ''],
    ['<p>Tom &amp; Jerry&nbsp;say &lt;hi&gt; &quot;ok&quot; &#x263A;</p>', 'Tom & Jerry say <hi> "ok" ☺'],
    ['<p>Hello</p><p><br></p><p>World</p>', 'Hello\n\nWorld'],
    ['one<br/>two<BR>three<br />', 'one\ntwo\nthree'],
    ['<ul><li>a<ul><li>b</li><li>c</li></ul></li><li>d</li></ul>', 'a\nb\nc\nd'],
    ['<style>p { color: red }</style><script>alert(1)</script><p>kept</p>', 'kept'],
    ['<div>\n    indented\n    source\n</div><h2>Title</h2><blockquote>quoted</blockquote>', 'indented source\nTitle\nquoted'],
    ['<pre>a\n  b</pre>', 'a\n  b'],
    ['<p>a <b>bold</b> and <i>italic</i></p>', 'a bold and italic'],
  ])('%j', (html, text) => {
    expect(htmlToText(html)).toBe(text)
  })
})

describe('textToHtml', () => {
  it('escapes markup and keeps each line', () => {
    expect(textToHtml('a <b> c & d\n\nnext')).toBe('<p>a &lt;b&gt; c &amp; d</p><p><br></p><p>next</p>')
    expect(htmlToText(textToHtml('a <b> c\nline 2'))).toBe('a <b> c\nline 2')
  })
})
