import { describe, expect, test } from 'vitest'
import { BLOCKED_IMAGE_STYLE, guardMessageContent, hasRemoteContent } from './contentGuard'
import { applyFrameTextRules } from './frameDocument'
import { cssValueIsRemote } from './cssGuard'
import { isRemoteUrl, srcsetUrls } from './remoteUrl'

test.each([
  ['https://t.example/a.png', true],
  ['HTTP://t.example/a.png', true],
  ['  \thttps://t.example', true],
  ['ht\ntps://t.example', true],
  ['//t.example/a.png', true],
  ['\\\\t.example/a.png', true],
  ['/\\t.example/a.png', true],
  ['data:image/png;base64,AA', false],
  ['blob:http://localhost/1', false],
  ['cid:logo', false],
  ['images/a.png', false],
  ['/static/a.png', false],
])('remote address %j: %s', (url, remote) => {
  expect(isRemoteUrl(url)).toBe(remote)
})

test.each([
  ['a.png 1x, https://t.example/b.png 2x', ['a.png', 'https://t.example/b.png']],
  ['data:image/png;base64,AA,BB 1x,https://t.example/c.png', ['data:image/png;base64,AA,BB', 'https://t.example/c.png']],
  ['  a.png  ,  b.png 100w ', ['a.png', 'b.png']],
])('srcset %j', (srcset, urls) => {
  expect(srcsetUrls(srcset)).toEqual(urls)
})

test.each([
  ['url("https://t.example/a.png")', true],
  ["url('//t.example/a.png') no-repeat", true],
  ['url(https\\3a //t.example/a.png)', true],
  ['image-set("https://t.example/a.png" 1x)', true],
  ['url("data:image/png;base64,AA")', false],
  ['url(images/local.png)', false],
  ['"Helvetica Neue", Arial', false],
])('CSS value %s is remote: %s', (value, remote) => {
  expect(cssValueIsRemote(value)).toBe(remote)
})

describe('the "Load images" banner', () => {
  test.each([
    ['an http image', '<img alt="x" src="http://t.example/a.png">', true],
    ['a scheme-relative image', "<img src='//t.example/a.png'>", true],
    ['a srcset candidate', '<img src="a.png" srcset="a.png 1x, https://t.example/b.png 2x">', true],
    ['a background attribute', '<td background="https://t.example/bg.png">', true],
    ['a video poster', '<video poster="https://t.example/p.png">', true],
    ['a CSS image', '<div style="background:url( \'https://t.example/x.png\')">', true],
    ['an imported sheet', '<style>@import "x.css";</style>', true],
    ['only links', '<a href="https://t.example/read">read</a><a href="//t.example">x</a>', false],
    ['inline and local images', '<img src="data:image/png;base64,AA"><img src="cid:a"><img src="blob:x">', false],
    ['a path with double slashes', '<img src="/a//b.png">', false],
  ])('%s: %s', (_, html, shown) => {
    expect(hasRemoteContent(html)).toBe(shown)
  })
})

describe('held-back images', () => {
  // One image as the inline renderer sees it, one as the frame's text rules leave it (its own style first).
  test.each([
    ['the inline renderer', '<img src="https://t.example/hero.jpg" width="600" height="400" style="width:600px;height:400px">'],
    [
      'the frame renderer',
      applyFrameTextRules('<img style="width:600px;height:400px" width="600" src="https://t.example/hero.jpg">', false, 'blocked'),
    ],
  ])('shrink to a small placeholder in %s, keeping their sizes aside', (_, html) => {
    const doc = new DOMParser().parseFromString(`<body>${html}</body>`, 'text/html')
    guardMessageContent(doc, { blockRemote: true, pinPosition: false, scopeHost: false })
    const image = doc.querySelector('img')!
    expect(image.getAttribute('data-blocked-src')).toBe('https://t.example/hero.jpg')
    expect(image.hasAttribute('width')).toBe(false)
    expect(image.getAttribute('data-blocked-width')).toBe('600')
    const style = image.getAttribute('style') ?? ''
    // The placeholder's size comes last, so it wins over the message's own.
    expect(style.lastIndexOf('width:20px')).toBeGreaterThan(style.lastIndexOf('width:600px'))
    expect(style.endsWith(BLOCKED_IMAGE_STYLE)).toBe(true)
  })
})
