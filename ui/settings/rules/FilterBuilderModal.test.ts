import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { ApiError } from '@/api/errors'
import type { Filter, FilterInput } from '@/api/types'
import { i18n } from '@/shell/i18n'
import FilterBuilderModal, { type FilterBuilderApi } from './FilterBuilderModal.vue'

let mounted: VueWrapper | null = null

function fakeApi(create: (rule: FilterInput) => Promise<{ filter?: Filter }>, labels: () => Promise<unknown>) {
  return {
    createFilter: vi.fn((_mailbox: string, rule: FilterInput) => create(rule)),
    getLabels: vi.fn(labels),
  } as unknown as FilterBuilderApi & { createFilter: ReturnType<typeof vi.fn> }
}

async function open(api: FilterBuilderApi, initialConditions: Record<string, unknown> | null = null) {
  mounted = mount(FilterBuilderModal, { props: { mailboxId: 'mb', api, initialConditions }, global: { plugins: [i18n] }, attachTo: document.body })
  await flushPromises()
  return mounted
}

function field<T extends HTMLElement = HTMLInputElement>(name: string): T {
  const element = document.querySelector<T>(`[data-field="${name}"]`)
  if (!element) throw new Error(`no field ${name}`)
  return element
}

async function type(name: string, value: string): Promise<void> {
  const element = field(name)
  element.value = value
  element.dispatchEvent(new Event('input'))
  await flushPromises()
}

async function tick(name: string, checked = true): Promise<void> {
  const element = field(name)
  element.checked = checked
  element.dispatchEvent(new Event('change'))
  await flushPromises()
}

async function choose(name: string, value: string): Promise<void> {
  const element = field<HTMLSelectElement>(name)
  element.value = value
  element.dispatchEvent(new Event('change'))
  await flushPromises()
}

async function click(action: string): Promise<void> {
  document.querySelector<HTMLButtonElement>(`[data-action="${action}"]`)!.click()
  await flushPromises()
}

const problem = () => document.querySelector('.builder-problem')?.textContent?.trim() ?? ''
const labels = async () => ({ labels: [{ slug: 'work', displayName: 'Work' }, { slug: 'news', displayName: 'News' }] })

afterEach(() => {
  mounted?.unmount()
  mounted = null
  document.body.innerHTML = ''
})

describe('the rule builder', () => {
  it('stays on step one until a condition is filled, and Back keeps every entry', async () => {
    await open(fakeApi(async () => ({}), labels))
    await type('from', '   ')
    await click('next')
    expect(problem()).toBe('Add at least one condition.')
    expect(document.querySelector('[role="dialog"]')?.getAttribute('data-step')).toBe('1')
    await type('from', 'demo2@quorvel.test')
    await click('next')
    expect(document.querySelector('[role="dialog"]')?.getAttribute('aria-label')).toBe('New rule: actions')
    await tick('star')
    document.querySelectorAll('button').forEach((button) => button.textContent?.trim() === 'Back' && button.click())
    await flushPromises()
    expect(field('from').value).toBe('demo2@quorvel.test')
  })

  it('fills the label menu, ticks "Apply label" with a choice, and unticking clears choice and address', async () => {
    await open(fakeApi(async () => ({}), labels), { subject: 'Invoice' })
    await click('next')
    expect([...field<HTMLSelectElement>('label').options].map((option) => [option.value, option.text])).toEqual([
      ['', 'Choose a label'],
      ['work', 'Work'],
      ['news', 'News'],
    ])
    await choose('label', 'news')
    await type('forwardTo', 'b@y.org')
    expect([field('labelTicked').checked, field('forwardTicked').checked]).toEqual([true, true])
    await tick('labelTicked', false)
    await tick('forwardTicked', false)
    expect([field<HTMLSelectElement>('label').value, field('forwardTo').value]).toEqual(['', ''])
    expect([field('labelTicked').checked, field('forwardTicked').checked]).toEqual([false, false])
  })

  it('keeps only "Choose a label" when the labels cannot be loaded', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    await open(fakeApi(async () => ({}), async () => Promise.reject(new Error('down'))), { from: 'a' })
    await click('next')
    expect(field<HTMLSelectElement>('label').options).toHaveLength(1)
  })

  it('sends the label before "important", and hands on the created filter', async () => {
    const created: Filter = { _id: 'f1', conditions: [], actions: [] }
    const api = fakeApi(async () => ({ filter: created }), labels)
    const dialog = await open(api, { from: ' demo2@quorvel.test ' })
    await click('next')
    await click('create')
    expect(problem()).toBe('Pick at least one action.')
    expect(api.createFilter).not.toHaveBeenCalled()
    await tick('skipInbox')
    await tick('markImportant')
    await choose('label', 'work')
    await click('create')
    expect(api.createFilter).toHaveBeenCalledWith('mb', {
      conditions: [{ field: 'from', operator: 'contains', value: 'demo2@quorvel.test' }],
      actions: [{ type: 'move', value: 'Archive' }, { type: 'label', value: 'work' }, { type: 'label', value: 'important' }],
    })
    expect(dialog.emitted('created')).toEqual([[created]])
  })

  it.each<[string, unknown, string]>([
    ['the service message', new ApiError('Unknown folder "Nope"', 400), 'Unknown folder "Nope"'],
    ['the fallback without one', new Error(''), 'Could not create the rule. Please try again.'],
  ])('a failure shows %s and keeps the dialog open', async (_name, failure, shown) => {
    const dialog = await open(fakeApi(async () => Promise.reject(failure), labels), { hasAttachment: true })
    await click('next')
    await tick('delete')
    await click('create')
    expect(problem()).toBe(shown)
    expect(dialog.emitted('created')).toBeUndefined()
    expect(document.querySelector('[role="dialog"]')).not.toBeNull()
  })
})
