import { describe, expect, it, vi } from 'vitest'
import type { Label } from '@/api/types'
import { automaticLabelColor, labelSlug } from './labelColors'
import { createLabelStore, freeLabelSlug, type LabelServiceClient } from './useLabelStore'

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

  it('takes back every change the service refused and reports it', async () => {
    const api = service([{ _id: 'l1', slug: 'work', displayName: 'Work', color: { bg: '#d93025' } }])
    const store = createLabelStore('mbx', api, () => 42)
    await store.reload()
    vi.mocked(api.updateLabel).mockRejectedValue(new Error('Service unavailable'))
    vi.mocked(api.deleteLabel).mockRejectedValue(new Error('Gone wrong'))

    const created = await store.createLabel({ displayName: 'Receipts' })
    expect(created).toEqual({ ok: false, error: 'Service unavailable' })
    expect(api.createLabel).toHaveBeenCalledWith('mbx', expect.objectContaining({ slug: 'receipts', color: { bg: automaticLabelColor(1), fg: '#0f172a' } }))
    expect(await store.updateLabel('l1', { displayName: 'Job' })).toMatchObject({ ok: false })
    expect(await store.updateLabel('l1', { color: '#000000' })).toMatchObject({ ok: false })
    expect(await store.deleteLabel('l1')).toEqual({ ok: false, error: 'Gone wrong' })
    expect(await store.applyLabel('m1', 'work')).toEqual({ ok: false, error: 'nope' })
    expect(store.labels.value.map(({ slug, displayName, color }) => [slug, displayName, color])).toEqual([['work', 'Work', '#d93025']])
    expect(store.error.value).toBe('nope')
    expect(await store.removeLabel('m1', 'work')).toEqual({ ok: true, error: null })
  })

  it('keeps labels locally only without a mailbox', async () => {
    const store = createLabelStore('__anon__', service(), () => 7)
    const outcome = await store.createLabel({ displayName: 'Local' })
    expect(outcome).toMatchObject({ ok: true, label: { _id: 'local-7', slug: 'local' } })
    expect(store.labels.value).toHaveLength(1)
  })

  it.each([
    ['letters outside a-z are dropped', 'Bücher', [], 'bcher'],
    ['a name with nothing left becomes "label"', 'Ελληνικά', [], 'label'],
    ['a taken slug is numbered', 'Work', ['work'], 'work-2'],
    ['the numbers go on past the taken ones', 'Ελληνικά', ['label', 'label-2'], 'label-3'],
  ])('gives a new label a free slug: %s', (_name, name, taken, slug) => {
    expect(freeLabelSlug(name, new Set(taken))).toBe(slug)
  })

  it('cuts slugs to 60 characters of the allowed ones', () => {
    expect(labelSlug('  Project / Q1  Plans ')).toBe('project-/-q1-plans')
    expect(labelSlug('x'.repeat(80))).toHaveLength(60)
  })
})
