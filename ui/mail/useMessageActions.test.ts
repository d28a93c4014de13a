import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import type { ToastAction } from '@/shell/useToasts'
import { FakeMailService, wireMessage } from './testing/fakeMailService'
import { createMailViewFixture } from './testing/mailViewFixture'

const ids = (count: number, prefix = 'm') => Array.from({ length: count }, (_, index) => `${prefix}${index + 1}`)

describe('message actions', () => {
  let fixture: ReturnType<typeof createMailViewFixture>
  afterEach(() => fixture.dispose())

  it('archives a selection one message at a time, reports the partial result and brings the failed ones back', async () => {
    const service = new FakeMailService({ INBOX: ids(5).map((id) => wireMessage(id)) })
    service.fail('moveMessage', 'm2', 'm4')
    fixture = createMailViewFixture({ service })
    await fixture.folders.loadCurrentFolder()
    fixture.layout.setSelection(ids(5))

    const progress: Array<[number, number]> = []
    const release = service.hold('getMessages')
    const running = fixture.actions.bulkAction('archive')
    await flushPromises()
    expect(fixture.shownIds()).toEqual([])
    expect(fixture.layout.selectedMessages.value).toEqual([])
    progress.push([fixture.actions.bulkProgress.value!.current, fixture.actions.bulkProgress.value!.total])
    release()
    await running

    expect(progress).toEqual([[5, 5]])
    expect(service.callsOf('moveMessage').map(([id, target, source]) => `${id}:${target}:${source}`)).toEqual(
      ids(5).map((id) => `${id}:Archive:INBOX`),
    )
    expect(fixture.toasts.error).toHaveBeenCalledWith('Archived 3 of 5', "2 couldn't be archived — please try again")
    expect(fixture.shownIds().sort()).toEqual(['m2', 'm4'])
    expect(fixture.actions.bulkProgress.value).toBeNull()
    expect(fixture.refreshTriggers).not.toHaveBeenCalled()
  })

  it.each([
    ['all succeed', [], 'success', ['Marked as spam', '3 emails']],
    ['none succeeds', ['m1', 'm2', 'm3'], 'error', ["Couldn't mark as spam", 'moveMessage failed for m1']],
  ])('reports a bulk spam report when %s', async (_name, failing, kind, toast) => {
    const service = new FakeMailService({ INBOX: ids(3).map((id) => wireMessage(id)) })
    service.fail('moveMessage', ...failing)
    fixture = createMailViewFixture({ service })
    await fixture.folders.loadCurrentFolder()
    fixture.layout.setSelection(ids(3))
    await fixture.actions.bulkAction('spam')
    expect(fixture.toasts[kind as 'success' | 'error']).toHaveBeenCalledWith(...toast)
    expect(fixture.refreshTriggers).toHaveBeenCalledTimes(1)
  })

  it('undoes a single archive by moving the message back into the folder it came from', async () => {
    const service = new FakeMailService({ INBOX: [wireMessage('m1'), wireMessage('m2')] })
    fixture = createMailViewFixture({ service })
    await fixture.folders.loadCurrentFolder()
    await fixture.actions.quickAction('archive', 'm1')
    expect(fixture.shownIds()).toEqual(['m2'])
    const [title, action] = fixture.toasts.successWithAction.mock.calls[0] as [string, ToastAction]
    expect(title).toBe('Archived')
    expect(action.label).toBe('Undo')

    await action.onClick()
    expect(service.callsOf('moveMessage').at(-1)).toEqual(['m1', 'INBOX', 'Archive'])
    expect(fixture.shownIds().sort()).toEqual(['m1', 'm2'])
    expect(fixture.refreshTriggers).toHaveBeenCalled()
  })

  it.each([
    ['trash', 'Trash', false],
    ['inbox', 'INBOX', true],
  ])('deletes a single message in %s with undo only outside Trash', async (slug, name, undo) => {
    const service = new FakeMailService({ [name]: [wireMessage('m1')] })
    fixture = createMailViewFixture({ service, query: { folder: slug } })
    await fixture.folders.loadCurrentFolder()
    await fixture.actions.quickAction('delete', 'm1')
    expect(service.callsOf('deleteMessage')).toEqual([['m1', name]])
    if (undo) {
      expect(fixture.toasts.successWithAction).toHaveBeenCalledWith('Deleted', expect.objectContaining({ label: 'Undo' }))
      const action = fixture.toasts.successWithAction.mock.calls[0]![1] as ToastAction
      await action.onClick()
      expect(service.callsOf('moveMessage').at(-1)).toEqual(['m1', 'INBOX', 'Trash'])
    } else {
      expect(fixture.toasts.success).toHaveBeenCalledWith('Deleted')
      expect(fixture.toasts.successWithAction).not.toHaveBeenCalled()
    }
  })

  it.each([
    ['a message the user sent goes to Sent', { from: 'me@example.test', to: ['bob@example.test'] }, 'Sent'],
    ['a message addressed to the user goes to the Inbox', { from: 'bob@example.test', to: ['Me <ME@example.test>'] }, 'INBOX'],
    ['a message from someone else goes to the Inbox', { from: 'bob@example.test', to: ['carl@example.test'] }, 'INBOX'],
  ])('restores from Trash: %s', async (_name, overrides, target) => {
    const service = new FakeMailService({ Trash: [wireMessage('t1', overrides)] })
    fixture = createMailViewFixture({ service, query: { folder: 'trash' } })
    await fixture.folders.loadCurrentFolder()
    fixture.layout.setSelection(['t1'])
    await fixture.actions.bulkAction('restore')
    expect(service.callsOf('moveMessage')).toEqual([['t1', target, 'Trash']])
    expect(fixture.toasts.success).toHaveBeenCalledWith('Restored', '1 email')
  })

  it('moves dropped messages to a custom folder by its name and ignores a drop on the current folder', async () => {
    const service = new FakeMailService({ INBOX: [wireMessage('m1'), wireMessage('m2')], Bücher: [] })
    fixture = createMailViewFixture({ service })
    await fixture.counts.loadFolderCounts()
    await fixture.folders.loadCurrentFolder()
    await fixture.actions.dropMove('inbox', ['m1'])
    expect(service.callsOf('moveMessage')).toEqual([])
    await fixture.actions.dropMove('bcher', ['m1', 'm2'])
    expect(service.callsOf('moveMessage')).toEqual([
      ['m1', 'Bücher', 'INBOX'],
      ['m2', 'Bücher', 'INBOX'],
    ])
    expect(fixture.toasts.success).toHaveBeenCalledWith('Moved to Bücher', '2 conversations')
    expect(fixture.shownIds()).toEqual([])
  })

  it('empties at most 1000 messages of Trash per run after asking', async () => {
    const service = new FakeMailService({ Trash: ids(1500, 't').map((id) => wireMessage(id)) })
    fixture = createMailViewFixture({ service, query: { folder: 'trash' } })
    await fixture.folders.loadCurrentFolder()
    await fixture.actions.emptyFolder('trash')
    expect(fixture.context.confirm).toHaveBeenCalledWith(
      expect.objectContaining({ type: 'danger', title: 'confirm.emptyTrashTitle', confirmText: 'confirm.emptyTrashConfirm' }),
    )
    expect(service.callsOf('deleteMessage')).toHaveLength(1000)
    expect(service.folders.get('Trash')).toHaveLength(500)
    // One run stops at a page; the notice must not call the folder empty.
    expect(fixture.toasts.success).toHaveBeenCalledWith('Deleted 1000 of 1500', 'Empty Trash again to delete the rest')
  })

  it('keeps the conversation open and says so when no message of it could be archived', async () => {
    const service = new FakeMailService({ INBOX: [wireMessage('m1')] })
    service.fail('moveMessage', 'm1')
    fixture = createMailViewFixture({ service })
    await fixture.folders.loadCurrentFolder()
    await fixture.opening.openMessage('m1')
    await fixture.actions.conversationAction('archive')
    expect(fixture.toasts.error).toHaveBeenCalledWith("Couldn't archive", 'moveMessage failed for m1')
    expect(fixture.toasts.success).not.toHaveBeenCalled()
    expect(fixture.layout.viewingThread.value).toBe('m1')
    expect(fixture.shownIds()).toEqual(['m1'])
  })

  it('sends the folder slug with a snooze and takes the message off the list', async () => {
    const service = new FakeMailService({ INBOX: [wireMessage('m1')] })
    fixture = createMailViewFixture({ service })
    await fixture.folders.loadCurrentFolder()
    await fixture.actions.snooze('m1', '2030-01-02T08:00:00.000Z')
    expect(service.callsOf('snoozeMessage')).toEqual([['m1', '2030-01-02T08:00:00.000Z', 'inbox']])
    expect(fixture.shownIds()).toEqual([])
    expect(fixture.toasts.success).toHaveBeenCalledWith('Snoozed', expect.stringMatching(/^Back in Inbox /))
  })

  it('puts a star from the message view back everywhere when the service refuses it', async () => {
    const service = new FakeMailService({ INBOX: [wireMessage('m1')] })
    service.fail('setStarred', 'm1')
    fixture = createMailViewFixture({ service })
    await fixture.folders.loadCurrentFolder()
    await fixture.opening.openMessage('m1')
    const open = fixture.layout.viewingThreadMessages.value[0]!
    open.isStarred = true
    await fixture.actions.starFromView(open)
    expect(fixture.layout.messages.value[0]!.isStarred).toBe(false)
    expect(open.isStarred).toBe(false)
    expect(fixture.toasts.error).toHaveBeenCalledWith("Couldn't update star", 'setStarred failed for m1')
  })

  describe('which messages an action reaches', () => {
    const reply = wireMessage('s1', {
      from: 'me@example.test',
      to: ['ann@example.test'],
      subject: 'Re: Subject m1',
      flags: { seen: true },
      date: '2024-05-01T13:00:00.000Z',
    })
    const older = wireMessage('m0', { subject: 'Subject m1', date: '2024-05-01T11:00:00.000Z' })

    it.each([
      ['conversation view on: the whole row, never the Sent reply', true, ['m1:Archive:INBOX', 'm0:Archive:INBOX']],
      ['conversation view off: the newest message alone', false, ['m1:Archive:INBOX']],
    ])('archives a row: %s', async (_name, conversationView, moves) => {
      const service = new FakeMailService({ INBOX: [wireMessage('m1'), older], Sent: [reply] })
      fixture = createMailViewFixture({ service, settings: { conversationView } })
      await fixture.folders.loadCurrentFolder()
      await vi.waitFor(() => expect(fixture.layout.companionMessages.value).toHaveLength(1))
      // The reply is the newest message, so the row goes by its identifier.
      const row = fixture.layout.threadedMessages.value.find((entry) => entry.messages.some((message) => message._id === 'm1'))!
      await fixture.actions.quickAction('archive', row.latest._id)
      expect(service.callsOf('moveMessage').map(([id, to, from]) => `${id}:${to}:${from}`)).toEqual(moves)
      expect(fixture.layout.threadedMessages.value.map((entry) => entry.latest._id)).toEqual(conversationView ? [] : ['m0'])
    })

    it('marks a whole row read, so it is no longer bold', async () => {
      const service = new FakeMailService({ INBOX: [wireMessage('m1'), older] })
      fixture = createMailViewFixture({ service })
      await fixture.folders.loadCurrentFolder()
      await fixture.actions.quickAction('read', 'm1')
      expect(service.callsOf('setReadStatus').map(([id]) => id)).toEqual(['m1', 'm0'])
      expect(fixture.layout.threadedMessages.value[0]!.hasUnread).toBe(false)
    })

    it('archives an open Inbox conversation and leaves the reply the user sent in Sent', async () => {
      const service = new FakeMailService({ INBOX: [wireMessage('m1'), older], Sent: [reply] })
      fixture = createMailViewFixture({ service })
      await fixture.folders.loadCurrentFolder()
      await vi.waitFor(() => expect(fixture.layout.companionMessages.value).toHaveLength(1))
      await fixture.opening.openMessage('m1')
      expect(fixture.layout.viewingThreadMessages.value.map((message) => message._id)).toContain('s1')
      await fixture.actions.conversationAction('archive')
      expect(service.callsOf('moveMessage').map(([id, to, from]) => `${id}:${to}:${from}`).sort()).toEqual(
        ['m0:Archive:INBOX', 'm1:Archive:INBOX'],
      )
      expect(service.folders.get('Sent')).toEqual([reply])
      expect(fixture.toasts.success).toHaveBeenCalledWith('Archived')
    })

    it('reports a conversation action that only partly went through and keeps what failed', async () => {
      const service = new FakeMailService({ INBOX: [wireMessage('m1'), older] })
      service.fail('moveMessage', 'm0')
      fixture = createMailViewFixture({ service })
      await fixture.folders.loadCurrentFolder()
      await fixture.opening.openMessage('m1')
      await fixture.actions.conversationAction('spam')
      expect(fixture.toasts.error).toHaveBeenCalledWith('Marked as spam 1 of 2', "1 couldn't be marked as spam — please try again")
      expect(fixture.toasts.success).not.toHaveBeenCalled()
      expect(fixture.shownIds()).toEqual(['m0'])
    })

    async function searchFixture(service: FakeMailService, query = 'plan') {
      fixture = createMailViewFixture({ service })
      await fixture.folders.loadCurrentFolder()
      fixture.layout.setSearchQuery(query)
      await vi.waitFor(() => expect(fixture.layout.searchResults.value.length).toBeGreaterThan(0))
    }

    it('asks each search result from its own folder and takes archived results out at once', async () => {
      const service = new FakeMailService({
        INBOX: [wireMessage('i1', { subject: 'Plan A' })],
        Archive: [wireMessage('a1', { subject: 'Plan B', from: 'bob@example.test' })],
        Junk: [wireMessage('j1', { subject: 'Plan C', from: 'carl@example.test' })],
      })
      await searchFixture(service)
      fixture.layout.setSelection(['i1', 'a1', 'j1'])
      await fixture.actions.bulkAction('read')
      expect(service.callsOf('setReadStatus').map(([id]) => id).sort()).toEqual(['a1', 'i1', 'j1'])
      expect(fixture.layout.filteredMessages.value.every((message) => message.isRead)).toBe(true)
      fixture.layout.setSelection(['i1', 'j1'])
      const release = service.hold('getMessages')
      const running = fixture.actions.bulkAction('spam')
      await flushPromises()
      expect(fixture.layout.filteredMessages.value.map((message) => message._id)).toEqual(['a1'])
      release()
      await running
      expect(service.callsOf('moveMessage').map(([id, to, from]) => `${id}:${to}:${from}`)).toEqual(['i1:Junk:INBOX', 'j1:Junk:Junk'])
    })

    it.each([
      ['a Trash result asks first', 'Trash', true, true],
      ['declining keeps it', 'Trash', false, false],
      ['a Spam result asks first', 'Junk', true, true],
      ['an Inbox result goes to Trash unasked', 'INBOX', true, true],
    ])('deletes from search results: %s', async (_name, folder, answer, deleted) => {
      const service = new FakeMailService({ [folder]: [wireMessage('x1', { subject: 'Plan' })] })
      await searchFixture(service)
      ;(fixture.context.confirm as ReturnType<typeof vi.fn>).mockResolvedValue(answer)
      await fixture.actions.quickAction('delete', 'x1')
      const asked = folder !== 'INBOX'
      expect(fixture.context.confirm).toHaveBeenCalledTimes(asked ? 1 : 0)
      if (asked) expect(fixture.context.confirm).toHaveBeenCalledWith(expect.objectContaining({ title: 'confirm.permanentDeleteTitle' }))
      expect(service.callsOf('deleteMessage')).toEqual(deleted ? [['x1', folder]] : [])
    })

    it('asks before deleting a selection that holds a Trash result', async () => {
      const service = new FakeMailService({
        INBOX: [wireMessage('i1', { subject: 'Plan A' })],
        Trash: [wireMessage('t1', { subject: 'Plan B', from: 'bob@example.test' })],
      })
      await searchFixture(service)
      ;(fixture.context.confirm as ReturnType<typeof vi.fn>).mockResolvedValue(false)
      fixture.layout.setSelection(['i1', 't1'])
      await fixture.actions.bulkAction('delete')
      expect(fixture.context.confirm).toHaveBeenCalledTimes(1)
      expect(service.callsOf('deleteMessage')).toEqual([])
    })
  })

  it.each([
    ['archive', 'moveMessage', "Couldn't archive"],
    ['delete', 'deleteMessage', "Couldn't delete"],
    ['spam', 'moveMessage', "Couldn't mark as spam"],
    ['not-spam', 'moveMessage', "Couldn't move"],
    ['unarchive', 'moveMessage', "Couldn't move"],
    ['restore', 'moveMessage', "Couldn't restore"],
    ['read', 'setReadStatus', "Couldn't mark as read"],
    ['unread', 'setReadStatus', "Couldn't mark as unread"],
  ] as const)('ends a failed quick %s in an error notice and keeps the row', async (action, op, title) => {
    const service = new FakeMailService({ INBOX: [wireMessage('m1', { flags: { seen: action === 'unread' } })] })
    service.fail(op, 'm1')
    fixture = createMailViewFixture({ service })
    await fixture.folders.loadCurrentFolder()
    await fixture.actions.quickAction(action, 'm1')
    expect(fixture.toasts.error).toHaveBeenCalledWith(title, `${op} failed for m1`)
    expect(fixture.toasts.successWithAction).not.toHaveBeenCalled()
    expect(fixture.shownIds()).toEqual(['m1'])
  })

  describe('stars, snooze and labels', () => {
    it.each([
      ['a variant stars the message in that style', null, 'red-star', true, 'red-star', false],
      ['none unstars it', 'red-star', null, false, undefined, false],
      ['a refused change puts the old value back', null, 'red-star', false, undefined, true],
    ])('saves a star value from a row: %s', async (_name, before, chosen, starred, variant, refused) => {
      const wire = wireMessage('m1', before ? { starVariant: before, flags: { flagged: true } } : {})
      const service = new FakeMailService({ INBOX: [wire] })
      if (refused) service.fail('setStarVariant', 'm1')
      fixture = createMailViewFixture({ service })
      await fixture.folders.loadCurrentFolder()
      await fixture.actions.setStarVariant('m1', chosen)
      expect(service.callsOf('setStarVariant')).toEqual([['m1', chosen]])
      const shown = fixture.layout.messages.value[0]!
      expect([shown.isStarred, shown.starVariant]).toEqual([starred, variant])
      if (refused) expect(fixture.toasts.error).toHaveBeenCalledWith("Couldn't update star", 'setStarVariant failed for m1')
      else expect(fixture.toasts.error).not.toHaveBeenCalled()
    })

    it('stars a search result and the selection of a label view', async () => {
      const service = new FakeMailService({
        Archive: [wireMessage('a1', { subject: 'Trip', labelSlugs: ['travel', 'work'] })],
        INBOX: [wireMessage('i1', { subject: 'Trip plans', labelSlugs: ['travel'], from: 'bob@example.test' })],
      })
      fixture = createMailViewFixture({ service })
      await fixture.folders.loadCurrentFolder()
      fixture.layout.setSearchQuery('label:travel')
      await vi.waitFor(() => expect(fixture.layout.searchResults.value).toHaveLength(2))
      await fixture.actions.setStarVariant('a1', 'yellow-star')
      expect(fixture.layout.searchResults.value.find((message) => message._id === 'a1')!.isStarred).toBe(true)
      fixture.layout.setSelection(['a1', 'i1'])
      expect(fixture.actions.sharedLabels()).toEqual(['travel'])
      await fixture.actions.starSelection()
      expect(service.callsOf('setStarVariant')).toEqual([
        ['a1', 'yellow-star'],
        ['i1', 'yellow-star'],
      ])
    })

    it.each([
      ['a preset time', '2030-01-02T08:00:00.000Z', /^Back in Inbox /],
      ['"Someday" sends a far wake-up time and never shows it', null, /^Until you bring it back$/],
    ])('snoozes with %s', async (_name, when, text) => {
      const service = new FakeMailService({ INBOX: [wireMessage('m1')] })
      fixture = createMailViewFixture({ service })
      await fixture.folders.loadCurrentFolder()
      await fixture.actions.snooze('m1', when)
      const [[id, at, folder]] = service.callsOf('snoozeMessage') as [[string, string, string]]
      expect([id, folder]).toEqual(['m1', 'inbox'])
      if (when) expect(at).toBe(when)
      else expect(new Date(at).getFullYear()).toBe(new Date().getFullYear() + 10)
      expect(fixture.toasts.success).toHaveBeenCalledWith('Snoozed', expect.stringMatching(text))
      expect(fixture.shownIds()).toEqual([])
    })

    it('unsnoozes a message from the Snoozed folder and from the selection there', async () => {
      const service = new FakeMailService({ snoozed: [wireMessage('z1'), wireMessage('z2', { subject: 'Other', from: 'bob@example.test' })] })
      fixture = createMailViewFixture({ service })
      await fixture.showFolder('snoozed')
      await fixture.actions.unsnooze(['z1'])
      fixture.layout.setSelection(['z2'])
      await fixture.actions.unsnoozeSelection()
      expect(service.callsOf('unsnoozeMessage')).toEqual([['z1'], ['z2']])
      expect(service.folders.get('INBOX')!.map((message) => message.filename)).toEqual(['z1', 'z2'])
      expect(fixture.shownIds()).toEqual([])
      expect(fixture.toasts.success).toHaveBeenCalledWith('Unsnoozed', '1 email back in Inbox')
    })

    it.each([
      ['every label saved', [], 'success', ['Labels updated']],
      ['one label refused', ['work'], 'error', ["Couldn't update labels", 'apply work failed']],
    ])('applies labels to the selection: %s', async (_name, failing, kind, toast) => {
      const service = new FakeMailService({ INBOX: [wireMessage('m1'), wireMessage('m2', { subject: 'Other', from: 'bob@example.test' })] })
      fixture = createMailViewFixture({ service })
      for (const slug of failing) fixture.failingLabels.add(slug)
      await fixture.folders.loadCurrentFolder()
      fixture.layout.setSelection(['m1', 'm2'])
      await fixture.actions.labelSelection(['home', 'work'], [])
      expect(fixture.toasts[kind as 'success' | 'error']).toHaveBeenCalledWith(...toast)
      expect(fixture.layout.messages.value[0]!.labelSlugs).toEqual(failing.length ? ['home'] : ['home', 'work'])
    })

    it('leaves the importance marker as it was when the service refuses', async () => {
      const service = new FakeMailService({ INBOX: [wireMessage('m1')] })
      fixture = createMailViewFixture({ service })
      fixture.failingLabels.add('important')
      await fixture.folders.loadCurrentFolder()
      fixture.layout.setSelection(['m1'])
      await fixture.actions.markImportant(true)
      expect(fixture.layout.messages.value[0]!.isImportant).toBe(false)
      expect(fixture.toasts.error).toHaveBeenCalledWith("Couldn't mark as important", 'apply important failed')
    })
  })
})
