import { describe, expect, it } from 'vitest'
import { ref } from 'vue'
import { backfillLine, publishBackfillProgress, useBackfillProgress, type BackfillProgress } from './backfillProgress'

const texts = {
  saving: (done: string, total: string) => `Saving emails… ${done} of ${total}`,
  saved: (done: string) => `All emails saved on this device (${done})`,
  folder: (slug: string) => (slug === 'inbox' ? 'Inbox' : slug),
}
const grouped = (value: number) => value.toLocaleString('en')

function progress(changes: Partial<BackfillProgress>): BackfillProgress {
  return { running: false, completedOnce: false, done: 0, total: 0, folder: '', ...changes }
}

describe('backfill status line', () => {
  it.each([
    [progress({ running: true, done: 1234, total: 5000, folder: 'inbox' }), 'running', 'Saving emails… 1,234 of 5,000 · Inbox', 25],
    [progress({ running: true, done: 3, total: 0 }), 'running', 'Saving emails… 3 of 0', 0],
    [progress({ running: true, done: 120, total: 100, folder: 'sent' }), 'running', 'Saving emails… 120 of 100 · sent', 100],
    [progress({ completedOnce: true, done: 4200 }), 'finished', 'All emails saved on this device (4,200)', undefined],
  ])('%j reads as %s', (state, kind, text, percent) => {
    const line = backfillLine(state, texts, grouped)
    expect(line).toMatchObject({ kind, text })
    if (percent !== undefined) expect(line).toMatchObject({ percent })
  })

  it('says nothing while no worker has published its progress, or before a pass ran', () => {
    const shown = useBackfillProgress()
    expect(backfillLine(shown.value, texts)).toBeNull()
    const state = ref(progress({}))
    const withdraw = publishBackfillProgress(state)
    expect(backfillLine(shown.value, texts)).toBeNull()
    state.value = progress({ running: true, done: 1, total: 2 })
    expect(shown.value).toMatchObject({ running: true, done: 1 })
    withdraw()
    expect(shown.value).toBeNull()
  })
})
