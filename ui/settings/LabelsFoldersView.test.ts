import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { mailApi } from '@/api/mailApiService'
import { i18n } from '@/shell/i18n'
import { useToasts } from '@/shell/useToasts'
import type { MailLabel } from '@/mail/useLabelStore'
import LabelsFoldersView from './LabelsFoldersView.vue'
import { labelFailureText, labelPlace, parentChoices } from './labelsTree'

function label(slug: string, parentSlug: string | null = null, displayName = slug.toUpperCase()): MailLabel {
  return {
    _id: `id-${slug}`,
    mailboxId: 'mb',
    slug,
    displayName,
    color: '#1a73e8',
    parentSlug,
    visibility: 'show',
    showInMessageList: true,
    showInImap: true,
    sortOrder: 0,
    unreadCount: 0,
  }
}

describe('the label tree', () => {
  const tree = [label('work'), label('clients', 'work'), label('acme', 'clients'), label('home'), label('orphan', 'gone')]

  it.each([
    ['a listed parent by its display name', 'clients', { nested: true, parent: 'WORK' }],
    ['an unlisted parent by its slug', 'orphan', { nested: true, parent: 'gone' }],
    ['no parent as top level', 'home', { nested: false }],
  ])('names %s', (_case, slug, expected) => {
    expect(labelPlace(tree.find((entry) => entry.slug === slug)!, tree)).toEqual(expected)
  })

  it.each([
    ['a new label may take any parent', null, ['work', 'clients', 'acme', 'home', 'orphan']],
    ['the top of a branch loses its whole branch', 'work', ['home', 'orphan']],
    ['a middle label keeps its ancestors', 'clients', ['work', 'home', 'orphan']],
    ['a leaf loses only itself', 'acme', ['work', 'clients', 'home', 'orphan']],
  ])('%s', (_case, edited, expected) => {
    expect(parentChoices(tree, edited).map((entry) => entry.slug)).toEqual(expected)
  })

  it.each([
    ['Slug taken', 'Slug taken'],
    ['  ', 'Please try again'],
    [null, 'Please try again'],
  ])('reports the refusal %j as %j', (error, expected) => {
    expect(labelFailureText(error, 'Please try again')).toBe(expected)
  })

  it('ends the walk on a cycle the service already holds', () => {
    const looped = [label('a', 'b'), label('b', 'a'), label('c')]
    expect(parentChoices(looped, 'a').map((entry) => entry.slug)).toEqual(['c'])
  })
})

let mounted: VueWrapper | null = null
let mailboxCounter = 0

afterEach(() => {
  mounted?.unmount()
  mounted = null
  useToasts().clear()
  vi.restoreAllMocks()
})

async function openPage(held: MailLabel[]) {
  vi.spyOn(mailApi, 'getLabels').mockResolvedValue({ labels: held } as never)
  vi.spyOn(mailApi, 'getFolders').mockResolvedValue({ folders: [] } as never)
  // Each page gets its own mailbox so that the shared label stores start empty.
  mailboxCounter += 1
  mounted = mount(LabelsFoldersView, { props: { mailboxId: `mb-${mailboxCounter}` }, global: { plugins: [i18n] } })
  await flushPromises()
  return mounted
}

const rows = (page: VueWrapper) =>
  page.findAll('[data-testid="label-row"]').map((row) => [row.find('[data-testid="label-name"]').text(), row.find('[data-testid="label-place"]').text()])
const toasts = () => useToasts().toasts.value.map((toast) => [toast.type, toast.title, toast.message])

describe('the labels page', () => {
  it('shows the empty state and creates a nested label through the store', async () => {
    const page = await openPage([])
    expect(page.find('[data-testid="labels-empty"]').text()).toContain('No labels yet')
    vi.spyOn(mailApi, 'createLabel').mockImplementation(async (_mb, input) => ({
      label: { ...input, _id: 'srv-1', slug: 'work', color: { bg: '#34a853', fg: '#ffffff' } },
    }) as never)
    await page.find('[data-testid="labels-empty"] button').trigger('click')
    await page.find('[data-testid="label-name-input"]').setValue('Work')
    await page.find('[data-testid="label-form"]').trigger('submit')
    await flushPromises()
    expect(rows(page)).toEqual([['Work', 'top level']])
    expect(page.find('[data-testid="label-form"]').exists()).toBe(false)
    expect(mailApi.createLabel).toHaveBeenCalledWith(
      expect.any(String),
      expect.objectContaining({ displayName: 'Work', parentSlug: null, visibility: 'show', showInImap: true, showInMessageList: true }),
    )
  })

  it.each([
    ['create', 'createLabel', 'Create label', 'Slug taken', 'Slug taken'],
    ['edit', 'updateLabel', 'Save label', 'A label cannot be nested under one of its own sub-labels', 'A label cannot be nested under one of its own sub-labels'],
  ] as const)('keeps the list and the typed form when the service refuses a %s', async (action, method, title, refusal, message) => {
    const page = await openPage([label('work', null, 'Work'), label('home', null, 'Home')])
    vi.spyOn(mailApi, method).mockRejectedValue(new Error(refusal))
    if (action === 'create') await page.find('[data-testid="new-label"]').trigger('click')
    else await page.findAll('[data-testid="edit-label"]')[1]!.trigger('click')
    await page.find('[data-testid="label-name-input"]').setValue('Typed name')
    await page.find('[data-testid="label-parent"]').setValue('work')
    await page.find('[data-testid="label-form"]').trigger('submit')
    await flushPromises()
    expect(toasts()).toEqual([['error', title, message]])
    expect(rows(page)).toEqual([['Work', 'top level'], ['Home', 'top level']])
    expect((page.find('[data-testid="label-name-input"]').element as HTMLInputElement).value).toBe('Typed name')
  })

  it('puts a label back and says so when its removal is refused', async () => {
    const page = await openPage([label('work', null, 'Work'), label('home', 'work', 'Home')])
    vi.spyOn(mailApi, 'deleteLabel').mockRejectedValue(new Error('Label is in use'))
    await page.findAll('[data-testid="remove-label"]')[0]!.trigger('click')
    await flushPromises()
    expect(toasts()).toEqual([['error', 'Remove label', 'Label is in use']])
    expect(rows(page)).toEqual([['Work', 'top level'], ['Home', 'nested under Work']])
  })

  it('offers an edited label neither itself nor its descendants as parent', async () => {
    const page = await openPage([label('work', null, 'Work'), label('clients', 'work', 'Clients'), label('home', null, 'Home')])
    await page.findAll('[data-testid="edit-label"]')[0]!.trigger('click')
    const options = page.findAll('[data-testid="label-parent"] option').map((option) => option.text())
    expect(options).toEqual(['Top level', 'Home'])
  })
})
