import { describe, expect, it, vi } from 'vitest'
import type { Label } from '@/api/types'
import { automaticLabelColor, labelSlug } from './labelColors'
import { createLabelStore, type LabelServiceClient } from './useLabelStore'

function service(labels: Partial<Label>[] = []): LabelServiceClient & Record<string, ReturnType<typeof vi.fn>> {
  return {
    getLabels: vi.fn(async () => ({ labels: labels as Label[] })),
    createLabel: vi.fn(async () => Promise.reject(new Error('Service unavailable'))),
    updateLabel: vi.fn(async () => ({ label: { _id: 'l1', slug: 'work', displayName: 'Job', color: { bg: '#123456' } } as Label })),
    deleteLabel: vi.fn(async () => ({ message: 'ok' })),
    applyLabel: vi.fn(async () => Promise.reject(new Error('nope'))),
    removeLabel: vi.fn(async () => ({ message: 'ok' })),
  }
}

describe('label store', () => {
  it('reads colours and visibility as the service sends them', async () => {
    const store = createLabelStore(
      'mbx',
      service([
        { _id: 'l1', slug: 'work', displayName: 'Work', color: { bg: '#d93025', fg: '#fff' }, sortOrder: 2 },
        { _id: 'l2', slug: 'later', displayName: 'Later', color: { fg: '#111111' }, visibility: 'show-if-unread' },
        { _id: 'l3', slug: 'old', displayName: 'Old', visibility: 'hide', sortOrder: 1 },
      ]),
    )
    await store.reload()
    expect(store.labels.value.map((label) => label.color)).toEqual(['#d93025', '#111111', '#9ca3af'])
    expect(store.visibleLabels.value.map((label) => label.slug)).toEqual(['work'])
    expect(store.byRootParent.value.get(null)!.map((label) => label.slug)).toEqual(['later', 'old', 'work'])
  })

  it('keeps a label created while the service is unreachable, with a local identifier and its automatic colour', async () => {
    const api = service([{ _id: 'l1', slug: 'a', displayName: 'A' }])
    const store = createLabelStore('mbx', api, () => 42)
    await store.reload()
    const created = await store.createLabel({ displayName: 'Très Urgent!' })
    expect(created).toMatchObject({ _id: 'local-42', slug: 'trs-urgent', color: automaticLabelColor(1), sortOrder: 1 })
    expect(store.error.value).toBe('Service unavailable')
    expect(api.createLabel).toHaveBeenCalledWith('mbx', expect.objectContaining({ color: { bg: automaticLabelColor(1), fg: '#0f172a' } }))
    // Applying fails quietly too: callers go on with the next label.
    await expect(store.applyLabel('m1', 'a')).resolves.toBeUndefined()
    await store.updateLabel('l1', { displayName: 'Job' })
    expect(store.bySlug.value.get('work')?.color).toBe('#123456')
  })

  it('cuts slugs to 60 characters of the allowed ones', () => {
    expect(labelSlug('  Project / Q1  Plans ')).toBe('project-/-q1-plans')
    expect(labelSlug('x'.repeat(80))).toHaveLength(60)
  })
})
