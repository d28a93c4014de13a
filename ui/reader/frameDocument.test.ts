import { describe, expect, test } from 'vitest'
import { applyFrameTextRules, frameContentPolicy } from './frameDocument'

const TITLE = 'External image blocked'

describe('frame text rules', () => {
  test.each([
    ['script elements across lines', '<p>a</p><SCRIPT type="x">\nalert(1)\n</script ><p>b</p>', '<p>a</p><p>b</p>'],
    ['self-closing scripts', '<p>a<script src="x.js"/></p>', '<p>a</p>'],
    ['handlers in every quoting', `<img src="a.png" onerror="x()" onLoad='y()' onclick=z>`, '<img src="a.png">'],
    ['javascript: in any case', '<a href="JavaScript:go()">x</a>', '<a target="_blank" rel="noopener noreferrer" href="about:blank#go()">x</a>'],
    ['links open outside', '<a href="https://x.org">x</a><abbr>y</abbr>', '<a target="_blank" rel="noopener noreferrer" href="https://x.org">x</a><abbr>y</abbr>'],
  ])('%s', (_, html, expected) => {
    expect(applyFrameTextRules(html, true, TITLE)).toBe(expected)
  })

  test('remote images become placeholders unless allowed; local ones stay', () => {
    const html = `<img alt="a" src='HTTPS://t.example/p.gif?u=1&amp;x="y"'><img src="data:image/png;base64,AA"><img src="cid:x">`
    const blocked = applyFrameTextRules(html, false, TITLE)
    expect(blocked).toContain('data-blocked-src="HTTPS://t.example/p.gif?u=1&amp;amp;x=&quot;y&quot;"')
    expect(blocked).toContain(`title="${TITLE}"`)
    expect(blocked).not.toMatch(/\ssrc=["']https:/i)
    expect(blocked).toContain('<img src="data:image/png;base64,AA">')
    expect(blocked).toContain('<img src="cid:x">')
    expect(applyFrameTextRules(html, true, TITLE)).toBe(html)
  })
})

test.each([
  [false, "img-src data: blob:;"],
  [true, 'img-src data: blob: https: http:;'],
])('the frame policy with images allowed=%s', (allowed, images) => {
  const policy = frameContentPolicy(allowed)
  expect(policy).toContain("default-src 'none'")
  expect(policy).toContain(images)
  expect(policy).toContain("style-src 'unsafe-inline'")
  expect(policy).not.toMatch(/script-src|connect-src/)
})
