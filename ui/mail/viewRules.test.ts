import { describe, expect, it } from 'vitest'
import { readingPaneMode } from './readingPaneMode'
import { viewTitle } from './viewTitle'

describe('reading-pane mode', () => {
  it.each([
    [true, 'right', 'native', 'none'],
    [false, 'right', 'native', 'right'],
    [false, 'none', 'native', 'below'],
    [false, undefined, 'classic', 'below'],
    [false, 'none', 'modern', 'right'],
    [false, 'none', 'standard', 'none'],
    [false, 'below', 'standard', 'below'],
  ] as const)('tool open %s, setting %s, layout %s gives %s', (toolOpen, setting, layout, mode) => {
    expect(readingPaneMode({ toolOpen, setting, layout })).toBe(mode)
  })
})

describe('view title', () => {
  it.each([
    ['inbox', '', undefined, { key: 'folders.inbox' }],
    ['', '', undefined, { key: 'folders.inbox' }],
    ['archive', 'blocklist', undefined, { key: 'tools.blocklist' }],
    ['outbox', '', undefined, { text: 'Outbox' }],
    ['projects', '', undefined, { text: 'Projects' }],
    ['folder-1', '', 'Βιβλία', { text: 'Βιβλία' }],
  ])('folder %s, tool %s', (folder, tool, custom, title) => {
    expect(viewTitle(folder, tool, custom)).toEqual(title)
  })
})
