import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { closeAllComposeWindows, COMPOSE_NEXT_ID_KEY, COMPOSE_WINDOWS_KEY } from '@/session/composeWindows'
import { createComposeStack, readNextId, readStoredWindows, type ComposeStack } from './useComposeStack'

let stack: ComposeStack | null = null

beforeEach(() => localStorage.clear())
afterEach(() => {
  stack?.dispose()
  stack = null
})

function stored(): { windows: unknown; next: string | null } {
  return { windows: JSON.parse(localStorage.getItem(COMPOSE_WINDOWS_KEY) ?? 'null'), next: localStorage.getItem(COMPOSE_NEXT_ID_KEY) }
}

describe('reading the stored stack', () => {
  it.each([
    ['not JSON', '{oops', []],
    ['not an array', '{"id":1,"context":{"mailboxId":"m"}}', []],
    [
      'bad ids and mailboxes dropped',
      JSON.stringify([
        { id: '2', context: { mailboxId: 'm' } },
        { id: 3, context: { mailboxId: 7 } },
        { id: 4 },
        { id: 5, context: { mailboxId: 'm', initialSubject: 'kept' }, minimized: true },
        { id: 5, context: { mailboxId: 'm' } },
      ]),
      [{ id: 5, context: { mailboxId: 'm', initialSubject: 'kept' }, minimized: true, maximized: false }],
    ],
  ])('%s', (_name, raw, expected) => {
    expect(readStoredWindows(raw)).toEqual(expected)
  })

  it.each([
    ['3', [5, 9], 10],
    ['42', [5], 42],
    ['-4', [], 1],
    ['abc', [2], 3],
    [null, [], 1],
  ])('next id from %j with windows %j is %d', (raw, ids, next) => {
    const windows = ids.map((id) => ({ id, context: { mailboxId: 'm' }, minimized: false, maximized: false }))
    expect(readNextId(raw, windows)).toBe(next)
  })
})

describe('compose stack', () => {
  it('continues numbering after stored windows and writes both keys on every change', () => {
    localStorage.setItem(COMPOSE_NEXT_ID_KEY, '3')
    localStorage.setItem(COMPOSE_WINDOWS_KEY, JSON.stringify([5, 9].map((id) => ({ id, context: { mailboxId: 'm' } }))))
    stack = createComposeStack()
    const id = stack.open({ mailboxId: 'm', initialSubject: 'Hi' })
    expect(id).toBe(10)
    expect(stored().next).toBe('11')
    expect((stored().windows as Array<{ id: number }>).map((record) => record.id)).toEqual([5, 9, 10])

    stack.updateContext(10, { initialBody: '<p>typed</p>' })
    expect((stored().windows as Array<{ context: { initialBody?: string } }>)[2]!.context.initialBody).toBe('<p>typed</p>')
  })

  it('keeps a window from being minimised and maximised at once', () => {
    stack = createComposeStack()
    const id = stack.open({ mailboxId: 'm' })
    stack.toggleMaximize(id)
    stack.minimize(id)
    expect(stack.find(id)).toMatchObject({ minimized: true, maximized: false })
    stack.toggleMaximize(id)
    expect(stack.find(id)).toMatchObject({ minimized: false, maximized: true })
    stack.restore(id)
    stack.toggleMaximize(id)
    expect(stack.find(id)).toMatchObject({ minimized: false, maximized: false })
  })

  it('copies the opening context, and closes everything with the account switcher', () => {
    stack = createComposeStack()
    const context = { mailboxId: 'm', initialTo: ['a@x.test'] }
    stack.open(context)
    context.initialTo.push('b@x.test')
    expect(stack.windows.value[0]!.context.initialTo).toEqual(['a@x.test'])

    closeAllComposeWindows()
    expect(stack.windows.value).toEqual([])
    expect(localStorage.getItem(COMPOSE_WINDOWS_KEY)).toBeNull()
    expect(localStorage.getItem(COMPOSE_NEXT_ID_KEY)).toBeNull()
  })
})
