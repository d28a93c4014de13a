import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { ref } from 'vue'
import { FakeMailService, wireMessage } from './testing/fakeMailService'
import { createMailViewFixture } from './testing/mailViewFixture'
import { useShortcutActions, type UndoToasts } from './useShortcutActions'

function undoToasts(list: Array<{ id: string; visible: boolean; action?: { label: string } }> = []) {
  const toasts = ref(list)
  return {
    toasts,
    runToastAction: vi.fn(async () => undefined),
    info: vi.fn(),
  } satisfies UndoToasts
}

async function setup(options: { labelled?: Record<string, string[]> } = {}) {
  const service = new FakeMailService({
    INBOX: ['m1', 'm2', 'm3'].map((id) => wireMessage(id, { labelSlugs: options.labelled?.[id] ?? [] })),
  })
  const fixture = createMailViewFixture({ service })
  await fixture.folders.loadCurrentFolder()
  const toasts = undoToasts()
  const shortcuts = useShortcutActions({ context: fixture.context, actions: fixture.actions, openMessage: fixture.opening.openMessage, toasts })
  return { fixture, service, shortcuts, toasts }
}

describe('shortcut actions', () => {
  let dispose: (() => void) | null = null
  afterEach(() => dispose?.())

  it.each([
    ['the cursor row alone', { cursor: 'm2' }, ['m2:Archive:INBOX']],
    ['the selection before the cursor row', { cursor: 'm2', selection: ['m1', 'm3'] }, ['m1:Archive:INBOX', 'm3:Archive:INBOX']],
    ['the open conversation before the selection', { cursor: 'm2', selection: ['m1'], open: 'm3' }, ['m3:Archive:INBOX']],
  ])('"e" archives %s', async (_name, state: { cursor: string; selection?: string[]; open?: string }, moves) => {
    const { fixture, service, shortcuts } = await setup()
    dispose = fixture.dispose
    fixture.layout.listCursor.value = state.cursor
    if (state.selection) fixture.layout.setSelection(state.selection)
    if (state.open) fixture.layout.openEmail(state.open)
    await shortcuts.handlers.archive()
    expect(service.callsOf('moveMessage').map(([id, target, source]) => `${id}:${target}:${source}`)).toEqual(moves)
  })

  it('"e" on the cursor row offers its Undo', async () => {
    const { fixture, shortcuts } = await setup()
    dispose = fixture.dispose
    fixture.layout.listCursor.value = 'm1'
    await shortcuts.handlers.archive()
    expect(fixture.toasts.successWithAction).toHaveBeenCalledWith('Archived', expect.objectContaining({ label: 'Undo' }))
  })

  it('"z" runs the latest Undo still shown, else says there is nothing to undo', async () => {
    const { fixture, shortcuts, toasts } = await setup()
    dispose = fixture.dispose
    toasts.toasts.value = [
      { id: 'old', visible: true, action: { label: 'Undo' } },
      { id: 'new', visible: true, action: { label: 'Undo' } },
      { id: 'gone', visible: false, action: { label: 'Undo' } },
      { id: 'plain', visible: true },
    ]
    await shortcuts.handlers.undo()
    expect(toasts.runToastAction).toHaveBeenCalledWith('new')
    toasts.toasts.value = [{ id: 'plain', visible: true }]
    await shortcuts.handlers.undo()
    expect(toasts.info).toHaveBeenCalledWith('Nothing to undo')
  })

  it('"m" labels the conversation "muted" and archives it; on a muted conversation it takes the mute away', async () => {
    const { fixture, service, shortcuts } = await setup({ labelled: { m2: ['muted'] } })
    dispose = fixture.dispose
    fixture.layout.listCursor.value = 'm1'
    await shortcuts.handlers.mute()
    expect(fixture.labelCalls).toEqual([['apply', 'm1', 'muted']])
    expect(service.callsOf('moveMessage').map(([id, target]) => `${id}:${target}`)).toEqual(['m1:Archive'])

    fixture.layout.listCursor.value = 'm2'
    await shortcuts.handlers.mute()
    expect(fixture.labelCalls.at(-1)).toEqual(['remove', 'm2', 'muted'])
    expect(service.callsOf('moveMessage')).toHaveLength(1)
    expect(fixture.toasts.success).toHaveBeenCalledWith('Conversation unmuted')
  })

  it('"m" archives nothing when the mute could not be saved', async () => {
    const { fixture, service, shortcuts } = await setup()
    dispose = fixture.dispose
    fixture.failingLabels.add('muted')
    fixture.layout.listCursor.value = 'm1'
    await shortcuts.handlers.mute()
    expect(service.callsOf('moveMessage')).toEqual([])
    expect(fixture.toasts.error).toHaveBeenCalledWith("Couldn't mute conversation", 'apply muted failed')
  })

  it('"o" opens the first selected row, else the cursor row; "x" selects the cursor row', async () => {
    const { fixture, shortcuts } = await setup()
    dispose = fixture.dispose
    fixture.layout.listCursor.value = 'm2'
    await shortcuts.handlers.open()
    await flushPromises()
    expect(fixture.layout.viewingThread.value).toBe('m2')
    fixture.layout.closeEmailView()
    fixture.layout.setSelection(['m3'])
    await shortcuts.handlers.open()
    await flushPromises()
    expect(fixture.layout.viewingThread.value).toBe('m3')
    fixture.layout.closeEmailView()
    fixture.layout.clearSelection()
    shortcuts.handlers.select()
    expect(fixture.layout.selectedMessages.value).toEqual(['m2'])
  })

  it('"j" and "k" open the older and newer conversation while one is open', async () => {
    const { fixture, shortcuts } = await setup()
    dispose = fixture.dispose
    const order = fixture.layout.threadedMessages.value.map((row) => row.latest._id)
    fixture.layout.openEmail(order[1])
    await shortcuts.handlers.next()
    await flushPromises()
    expect(fixture.layout.viewingThread.value).toBe(order[2])
    await shortcuts.handlers.prev()
    await shortcuts.handlers.prev()
    await flushPromises()
    expect(fixture.layout.viewingThread.value).toBe(order[0])
  })

  it('"v" moves the target into the folder chosen in its sheet', async () => {
    const { fixture, service, shortcuts } = await setup()
    dispose = fixture.dispose
    fixture.layout.listCursor.value = 'm3'
    shortcuts.handlers['move-to']()
    expect(shortcuts.picker.value).toEqual({ kind: 'move', target: { kind: 'row', ids: ['m3'] } })
    await shortcuts.moveChosen('trash')
    expect(shortcuts.picker.value).toBeNull()
    expect(service.callsOf('moveMessage').map(([id, target]) => `${id}:${target}`)).toEqual(['m3:Trash'])
  })
})
