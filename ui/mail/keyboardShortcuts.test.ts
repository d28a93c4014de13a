import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createShortcutHandler, installShortcuts, PENDING_G_MS, SHORTCUT_LIST_ATTRIBUTE, type ShortcutOptions } from './keyboardShortcuts'

type Calls = string[]

function recordingOptions(calls: Calls, enabled = true): ShortcutOptions {
  const record = (name: string) => () => void calls.push(name)
  return {
    isEnabled: () => enabled,
    compose: record('compose'),
    focusSearch: record('focusSearch'),
    openHelp: record('openHelp'),
    goToFolder: (slug) => void calls.push(`go:${slug}`),
    archive: record('archive'),
    delete: record('delete'),
    spam: record('spam'),
    reply: record('reply'),
    replyAll: record('replyAll'),
    forward: record('forward'),
    prev: record('prev'),
    next: record('next'),
    open: record('open'),
    select: record('select'),
    cycleStar: record('cycleStar'),
    markRead: record('markRead'),
    markUnread: record('markUnread'),
    undo: record('undo'),
    mute: record('mute'),
    openSnooze: record('openSnooze'),
    openLabelPicker: record('openLabelPicker'),
    toggleImportant: (direction) => void calls.push(`important:${direction}`),
    openMoveTo: record('openMoveTo'),
  }
}

function press(handler: { onKeydown(event: KeyboardEvent): void }, key: string, init: KeyboardEventInit = {}, target: EventTarget = document.body) {
  const event = new KeyboardEvent('keydown', { key, cancelable: true, bubbles: true, ...init })
  Object.defineProperty(event, 'target', { value: target })
  handler.onKeydown(event)
  return event
}

function element(html: string, selector: string): HTMLElement {
  const host = document.createElement('div')
  host.innerHTML = html
  document.body.appendChild(host)
  return host.querySelector(selector) as HTMLElement
}

beforeEach(() => {
  vi.useFakeTimers()
  document.body.innerHTML = ''
})

afterEach(() => {
  vi.useRealTimers()
})

describe('shortcut keys', () => {
  it.each([
    ['c', {}, 'compose'],
    ['/', {}, 'focusSearch'],
    ['?', { shiftKey: true }, 'openHelp'],
    ['k', {}, 'prev'],
    ['j', {}, 'next'],
    ['o', {}, 'open'],
    ['Enter', {}, 'open'],
    ['x', {}, 'select'],
    ['e', {}, 'archive'],
    ['#', {}, 'delete'],
    ['!', {}, 'spam'],
    ['r', {}, 'reply'],
    ['a', {}, 'replyAll'],
    ['f', {}, 'forward'],
    ['l', {}, 'openLabelPicker'],
    ['v', {}, 'openMoveTo'],
    ['b', {}, 'openSnooze'],
    ['+', {}, 'important:1'],
    ['=', {}, 'important:1'],
    ['-', {}, 'important:-1'],
    ['_', {}, 'important:-1'],
    ['I', { shiftKey: true }, 'markRead'],
    ['U', { shiftKey: true }, 'markUnread'],
    ['z', {}, 'undo'],
    ['s', {}, 'cycleStar'],
    ['m', {}, 'mute'],
  ])('%s runs %s and suppresses the default', (key, init, expected) => {
    const calls: Calls = []
    const event = press(createShortcutHandler(recordingOptions(calls)), key, init)
    expect(calls).toEqual([expected])
    expect(event.defaultPrevented).toBe(true)
  })

  it.each([
    ['Command-C is not "c"', 'c', { metaKey: true }],
    ['Control-E is not "e"', 'e', { ctrlKey: true }],
    ['Alt-J is not "j"', 'j', { altKey: true }],
    ['"I" without Shift', 'I', {}],
    ['"?" without Shift', '?', {}],
    ['an unknown key', 'q', {}],
  ])('%s does nothing and keeps the default', (_name, key, init) => {
    const calls: Calls = []
    const event = press(createShortcutHandler(recordingOptions(calls)), key, init)
    expect(calls).toEqual([])
    expect(event.defaultPrevented).toBe(false)
  })

  it.each([
    ['a text field', '<input id="t">', '#t'],
    ['a text area', '<textarea id="t"></textarea>', '#t'],
    ['a selection list', '<select id="t"></select>', '#t'],
    ['editable text', '<div contenteditable="true"><p id="t">x</p></div>', '#t'],
    ['a marked dialog', '<div data-kbd-disabled><button id="t">b</button></div>', '#t'],
  ])('keys typed in %s are not shortcuts', (_name, html, selector) => {
    const calls: Calls = []
    const handler = createShortcutHandler(recordingOptions(calls))
    const target = element(html, selector)
    for (const key of ['e', 'c', '/', 'Enter']) press(handler, key, {}, target)
    expect(calls).toEqual([])
  })

  it('keys pressed while a modal dialog is open do not act behind it', () => {
    const calls: Calls = []
    element('<div role="dialog" aria-modal="true"><button id="ok">Empty Trash</button></div>', '#ok')
    const handler = createShortcutHandler(recordingOptions(calls))
    press(handler, 'e')
    press(handler, 'e', {}, document.getElementById('ok') as HTMLElement)
    expect(calls).toEqual([])
  })

  it.each([
    ['a focused button keeps its Enter', '<button id="t">Reply</button>', '#t', [], false],
    ['a focused link keeps its Enter', '<a id="t" href="#x">x</a>', '#t', [], false],
    ['the message list opens with Enter', `<div ${SHORTCUT_LIST_ATTRIBUTE} tabindex="0" id="t"></div>`, '#t', ['open'], true],
  ])('%s', (_name, html, selector, expected, prevented) => {
    const calls: Calls = []
    const event = press(createShortcutHandler(recordingOptions(calls)), 'Enter', {}, element(html, selector))
    expect(calls).toEqual(expected)
    expect(event.defaultPrevented).toBe(prevented)
  })

  it('a key the list already handled is not acted on again', () => {
    const calls: Calls = []
    const event = new KeyboardEvent('keydown', { key: 'Enter', cancelable: true })
    event.preventDefault()
    createShortcutHandler(recordingOptions(calls)).onKeydown(event)
    expect(calls).toEqual([])
  })
})

describe('pending "g"', () => {
  it.each([
    [['i'], 'go:inbox'],
    [['s'], 'go:starred'],
    [['t'], 'go:sent'],
    [['d'], 'go:drafts'],
    [['A'], 'go:archive'],
  ])('"g" then %s within the time jumps to the folder', (keys, expected) => {
    const calls: Calls = []
    const handler = createShortcutHandler(recordingOptions(calls))
    press(handler, 'g')
    vi.advanceTimersByTime(PENDING_G_MS - 100)
    press(handler, keys[0])
    expect(calls).toEqual([expected])
  })

  it('"g", a pause of 1.5 s, then "i" does nothing', () => {
    const calls: Calls = []
    const handler = createShortcutHandler(recordingOptions(calls))
    press(handler, 'g')
    vi.advanceTimersByTime(1500)
    press(handler, 'i')
    expect(calls).toEqual([])
  })

  it('"g" then "x" selects nothing and ends the pending "g"', () => {
    const calls: Calls = []
    const handler = createShortcutHandler(recordingOptions(calls))
    press(handler, 'g')
    const second = press(handler, 'x')
    press(handler, 'i')
    expect(calls).toEqual([])
    expect(second.defaultPrevented).toBe(false)
    press(handler, 'x')
    expect(calls).toEqual(['select'])
  })
})

describe('disabled shortcuts', () => {
  it('only Shift-? works', () => {
    const calls: Calls = []
    const handler = createShortcutHandler(recordingOptions(calls, false))
    for (const key of ['c', 'e', 'j', 'g', 'i', 'Enter']) press(handler, key)
    const help = press(handler, '?', { shiftKey: true })
    expect(calls).toEqual(['openHelp'])
    expect(help.defaultPrevented).toBe(true)
  })
})

describe('installing', () => {
  it('listens on the window until removed, and drops a pending "g"', () => {
    const calls: Calls = []
    const remove = installShortcuts(recordingOptions(calls))
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'e', cancelable: true }))
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'g', cancelable: true }))
    remove()
    expect(vi.getTimerCount()).toBe(0)
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'c', cancelable: true }))
    expect(calls).toEqual(['archive'])
  })
})
