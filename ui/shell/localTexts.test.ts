import { describe, expect, it } from 'vitest'
import { localText, type LocalTextTables } from './localTexts'

const tables = {
  en: { greet: 'Hello {name}', only: 'English only' },
  de: { greet: 'Hallo {name}' },
} as unknown as LocalTextTables<'greet' | 'only'>

describe('localText', () => {
  it.each([
    ['de', 'greet', { name: 'Alex' }, 'Hallo Alex'],
    ['en', 'greet', { name: 'Alex' }, 'Hello Alex'],
    ['fr', 'greet', { name: 'Alex' }, 'Hello Alex'],
    ['de', 'only', {}, 'English only'],
    ['de', 'greet', {}, 'Hallo {name}'],
  ] as const)('%s %s → %s', (locale, key, values, expected) => {
    expect(localText(tables, locale, key, values)).toBe(expected)
  })
})
