import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createUndoSendQueue } from './useUndoSendQueue'

beforeEach(() => vi.useFakeTimers({ now: 1_000_000 }))
afterEach(() => vi.useRealTimers())

describe('undo-send queue', () => {
  it('keeps a 10 s notice pending, then sent for 3 s, then removes it', () => {
    const queue = createUndoSendQueue()
    const entry = queue.push({ mailboxId: 'm', submissionId: 's', undoSeconds: 10, label: 'a@x.test' })
    expect(entry).toMatchObject({ id: 's', durationMs: 10_000, expiresAt: 1_010_000, state: 'pending' })
    vi.advanceTimersByTime(9_800)
    expect(queue.entries.value[0]!.state).toBe('pending')
    vi.advanceTimersByTime(200)
    expect(queue.entries.value[0]!.state).toBe('expired')
    vi.advanceTimersByTime(2_800)
    expect(queue.entries.value).toHaveLength(1)
    vi.advanceTimersByTime(200)
    expect(queue.entries.value).toEqual([])
  })

  it('holds a cancelling entry past its end, and lets a cancelled one go 3 s later', () => {
    const queue = createUndoSendQueue()
    queue.push({ mailboxId: 'm', submissionId: 's', undoSeconds: 0.2, label: '' })
    expect(queue.entries.value[0]!.durationMs).toBe(1000)
    queue.markCanceling('s')
    vi.advanceTimersByTime(5_000)
    expect(queue.entries.value[0]!.state).toBe('canceling')
    queue.markCanceled('s')
    vi.advanceTimersByTime(2_800)
    expect(queue.entries.value[0]!.state).toBe('canceled')
    vi.advanceTimersByTime(400)
    expect(queue.entries.value).toEqual([])
  })

  it('dismisses at once without cancelling', () => {
    const queue = createUndoSendQueue()
    queue.push({ mailboxId: 'm', submissionId: 's', undoSeconds: 10, label: '' })
    queue.dismiss('s')
    expect(queue.entries.value).toEqual([])
  })
})
