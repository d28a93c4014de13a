import { describe, expect, it } from 'vitest'
import { translate } from '@/shell/i18n'
import { lastSavedText } from './lastSaved'

const SAVED = Date.UTC(2024, 0, 1, 12, 0, 0)

describe('the "Last saved" line', () => {
  it('shows nothing before the first save', () => {
    expect(lastSavedText(null, SAVED)).toBeNull()
  })

  it.each<[number, string]>([
    [0, 'Last saved just now'],
    [4_999, 'Last saved just now'],
    [5_000, 'Last saved 5 seconds ago'],
    [59_999, 'Last saved 59 seconds ago'],
    [60_000, 'Last saved 1 minute ago'],
    [119_999, 'Last saved 1 minute ago'],
    [120_000, 'Last saved 2 minutes ago'],
    [3_599_999, 'Last saved 59 minutes ago'],
    [3_600_000, 'Last saved 1 hour ago'],
    [7_200_000, 'Last saved 2 hours ago'],
  ])('%i ms after saving: %s', (elapsed, text) => {
    const found = lastSavedText(SAVED, SAVED + elapsed)!
    expect(translate(found.key, { count: found.count })).toBe(text)
  })
})
