import { expect, test } from 'vitest'
import { bodyColorScheme } from './colorScheme'

test.each([
  ['a light theme, whatever the body', '<table bgcolor="#fff">', false, 'light'],
  ['a plain body', '<p>Hello</p>', true, 'dark'],
  ['a bgcolor attribute', '<table BGCOLOR = "#ffeecc">', true, 'invert'],
  ['a background property', '<div style="background: red">', true, 'invert'],
  ['a background-color property', '<td style="BACKGROUND-COLOR:#eee">', true, 'invert'],
  ['a color property', '<span style="color:#333">', true, 'invert'],
  ['a color property in a style element', '<style>p{color : red}</style>', true, 'invert'],
  ['only border-color', '<div style="border-color: red">', true, 'dark'],
  ['only a longer name ending in color', '<div style="my_color: red; x2color: blue">', true, 'dark'],
  ['the word color in text', '<p>Pick a color for the logo</p>', true, 'dark'],
])('%s', (_, html, dark, scheme) => {
  expect(bodyColorScheme(html, dark)).toBe(scheme)
})
