// @vitest-environment jsdom
import { describe, expect, it } from 'vitest'
import {
  attributionLine,
  holdBackRemoteContent,
  quoteSourceHtml,
  replyBody,
  restoreRemoteContent,
  sanitizeQuoteHtml,
} from './replyQuote'

describe('quote source', () => {
  it.each<[string, Parameters<typeof quoteSourceHtml>[0], string]>([
    ['the HTML body first', { bodyHtml: '<b>hi</b>', bodyText: 'hi' }, '<b>hi</b>'],
    ['text with CR LF and angle brackets', { bodyText: 'a <b> & "c"\r\nnext\nlast' }, '<p>a &lt;b&gt; &amp; &quot;c&quot;<br>next<br>last</p>'],
    ['the preview when there is no body', { preview: 'x < y' }, '<p>x &lt; y</p>'],
    ['nothing', {}, ''],
  ])('%s', (_, message, expected) => {
    expect(quoteSourceHtml(message)).toBe(expected)
  })
})

describe('attribution line', () => {
  it('gives the US date and an escaped name', () => {
    const line = attributionLine(
      { fromName: 'Ann <"Boss"> & Co', fromAddress: 'ann@x.test', receivedAt: '2026-03-05T14:07:00Z' },
      'UTC',
    )
    expect(line).toBe('On Mar 5 02:07 PM, Ann &lt;&quot;Boss&quot;&gt; &amp; Co wrote:')
  })

  it('falls back to the address', () => {
    expect(attributionLine({ fromAddress: 'ann@x.test', receivedAt: '2026-12-24T09:05:00Z' }, 'UTC')).toBe(
      'On Dec 24 09:05 AM, ann@x.test wrote:',
    )
  })
})

describe('quote cleaning', () => {
  it('keeps nothing that runs, fetches or restyles the page', () => {
    const clean = sanitizeQuoteHtml(
      '<style>body{display:none}</style><p data-x="1" onclick="alert(1)">Hi<img src=x onerror="alert(2)"></p>' +
        '<a href="javascript:alert(3)">j</a><a href="https://ok.test">ok</a><svg onload="alert(4)"></svg>' +
        '<meta http-equiv="refresh" content="0"><base href="https://evil.test/"><form><input></form>' +
        '<iframe srcdoc="<script>alert(5)</script>"></iframe><img src="cid:logo@x">',
    )
    expect(clean).not.toMatch(/onclick|onerror|javascript|<svg|<meta|<base|<form|<input|<style|<iframe|srcdoc|data-x/i)
    expect(clean).toContain('<a href="https://ok.test" target="_blank" rel="noopener noreferrer nofollow">ok</a>')
    expect(clean).toContain('<img src="cid:logo@x">')
    expect(sanitizeQuoteHtml('   ')).toBe('')
  })

  it('holds remote images back while editing and sends them unchanged', () => {
    const received =
      '<p style="color:red;background:url(https://t.test/bg.png)">x<img src="https://t.test/p.gif" alt="p">' +
      '<img src="data:image/png;base64,AAAA"></p>'
    const shown = holdBackRemoteContent(received)
    expect(shown).not.toMatch(/\ssrc="https:/)
    expect(shown).not.toMatch(/style="[^"]*url\(https:/)
    expect(shown).toContain('src="data:image/png;base64,AAAA"')
    expect(restoreRemoteContent(shown)).toBe(received)
  })

  it('appends the block only with something to quote', () => {
    const body = replyBody('<p>new</p>', 'On X, Y wrote:', '<p>old</p>')
    expect(body).toBe(
      '<p>new</p><br><div class="quorvel-quote"><p>On X, Y wrote:</p>' +
        '<blockquote style="margin:0 0 0 0.8ex;border-left:1px solid #ccc;padding-left:1ex;"><p>old</p></blockquote></div>',
    )
    expect(replyBody('<p>new</p>', 'On X, Y wrote:', '')).toBe('<p>new</p>')
  })
})
