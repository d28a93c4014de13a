import { mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import ConfirmDialog from './ConfirmDialog.vue'
import { i18n } from './i18n'
import { useConfirmation } from './useConfirmation'

const confirmation = useConfirmation()

/** Settles the promise's observer so a test can tell "answered" from "still waiting". */
function track(promise: Promise<boolean>) {
  const state: { answer?: boolean } = {}
  void promise.then((answer) => (state.answer = answer))
  return state
}

async function flush(): Promise<void> {
  await Promise.resolve()
  await nextTick()
}

beforeEach(() => {
  vi.useFakeTimers()
  confirmation.clear()
})
afterEach(() => vi.useRealTimers())

describe('useConfirmation', () => {
  it('shows a dialog 50 ms after it is asked and answers 200 ms after the click', async () => {
    const answer = track(confirmation.showConfirmation({ title: 'Leave?' }))
    const [entry] = confirmation.confirmations.value
    expect(entry).toMatchObject({
      type: 'danger',
      title: 'Leave?',
      message: '',
      confirmText: 'Yes',
      cancelText: 'No',
      showCloseButton: true,
      closeOnBackdrop: true,
      visible: false,
    })
    vi.advanceTimersByTime(50)
    expect(confirmation.confirmations.value[0]?.visible).toBe(true)

    confirmation.answerConfirmation(entry!.id, true)
    confirmation.answerConfirmation(entry!.id, false)
    expect(confirmation.confirmations.value[0]?.visible).toBe(false)
    vi.advanceTimersByTime(199)
    await flush()
    expect(answer.answer).toBeUndefined()
    vi.advanceTimersByTime(1)
    await flush()
    expect(answer.answer).toBe(true)
    expect(confirmation.confirmations.value).toEqual([])
  })

  it.each([
    [
      'confirmDelete with defaults',
      () => confirmation.confirmDelete(),
      {
        type: 'danger',
        title: 'Delete Confirmation',
        message: 'Are you sure you want to delete this item? This action cannot be undone.',
        confirmText: 'Yes, Delete',
        cancelText: 'Cancel',
      },
    ],
    [
      'confirmDelete with a name and message',
      () => confirmation.confirmDelete('the label "Work"', 'Gone for good.'),
      { type: 'danger', message: 'Gone for good.' },
    ],
    [
      'confirmAction',
      () => confirmation.confirmAction('Send anyway?', 'No subject.'),
      { type: 'warning', title: 'Send anyway?', message: 'No subject.', confirmText: 'Yes', cancelText: 'No' },
    ],
    [
      'confirmInfo',
      () => confirmation.confirmInfo('Heads up', 'Read this.'),
      { type: 'info', confirmText: 'OK', cancelText: 'Cancel' },
    ],
  ] as const)('%s', (_case, ask, expected) => {
    void ask()
    expect(confirmation.confirmations.value.at(-1)).toMatchObject(expected)
  })

  it('clear and removal answer every pending question with false', async () => {
    const first = track(confirmation.confirmAction('A', 'a'))
    const second = track(confirmation.confirmAction('B', 'b'))
    confirmation.removeConfirmation(confirmation.confirmations.value[0]!.id)
    await flush()
    expect(first.answer).toBe(false)
    expect(second.answer).toBeUndefined()
    confirmation.clear()
    await flush()
    expect(second.answer).toBe(false)
    expect(confirmation.confirmations.value).toEqual([])
  })
})

describe('ConfirmDialog', () => {
  let wrapper: VueWrapper | null = null
  function mountDialog() {
    wrapper = mount(ConfirmDialog, { global: { plugins: [i18n] }, attachTo: document.body })
    return wrapper
  }
  afterEach(() => {
    wrapper?.unmount()
    wrapper = null
  })

  function press(key: string, shiftKey = false): void {
    window.dispatchEvent(new KeyboardEvent('keydown', { key, shiftKey, bubbles: true }))
  }

  it('Escape with two open dialogs answers only the newer one', async () => {
    mountDialog()
    const older = track(confirmation.confirmAction('Older', 'first'))
    const newer = track(confirmation.confirmAction('Newer', 'second'))
    vi.advanceTimersByTime(50)
    await nextTick()

    press('Escape')
    vi.advanceTimersByTime(200)
    await flush()
    expect(newer.answer).toBe(false)
    expect(older.answer).toBeUndefined()
    expect(confirmation.confirmations.value.map((entry) => entry.title)).toEqual(['Older'])
  })

  it.each([
    ['on the backdrop', '.confirm-backdrop', true, false],
    ['inside the box', '.confirm-box', true, undefined],
    ['on the backdrop when closeOnBackdrop is off', '.confirm-backdrop', false, undefined],
  ] as const)('a click %s', async (_case, selector, closeOnBackdrop, expected) => {
    const dialog = mountDialog()
    const answer = track(confirmation.showConfirmation({ title: 'Close?', closeOnBackdrop }))
    vi.advanceTimersByTime(50)
    await nextTick()

    const target = dialog.find(selector)
    await target.trigger('pointerdown')
    await target.trigger('click')
    vi.advanceTimersByTime(200)
    await flush()
    expect(answer.answer).toBe(expected)
  })

  it('does not count a press that starts in the box and ends on the backdrop', async () => {
    const dialog = mountDialog()
    const answer = track(confirmation.showConfirmation({ title: 'Drag out' }))
    vi.advanceTimersByTime(50)
    await nextTick()

    await dialog.find('.confirm-box').trigger('pointerdown')
    await dialog.find('.confirm-backdrop').trigger('click')
    vi.advanceTimersByTime(200)
    await flush()
    expect(answer.answer).toBeUndefined()
  })

  it('moves focus into the dialog, keeps Tab inside and gives focus back afterwards', async () => {
    const opener = document.createElement('button')
    document.body.appendChild(opener)
    opener.focus()
    const dialog = mountDialog()

    const answer = track(confirmation.confirmInfo('Proceed?', 'Next step.'))
    await flush()
    const confirmButton = dialog.find('[data-role="confirm"]').element
    const closeButton = dialog.find('.confirm-close').element
    expect(document.activeElement).toBe(confirmButton)

    press('Tab')
    expect(document.activeElement).toBe(closeButton)
    press('Tab', true)
    expect(document.activeElement).toBe(confirmButton)

    ;(document.activeElement as HTMLElement).click()
    vi.advanceTimersByTime(200)
    await flush()
    expect(answer.answer).toBe(true)
    expect(document.activeElement).toBe(opener)
    opener.remove()
  })

  it('starts a destructive question on its cancel button and names the buttons from the options', async () => {
    const dialog = mountDialog()
    void confirmation.confirmDelete('the draft')
    await flush()
    const cancel = dialog.find('[data-role="cancel"]')
    expect(document.activeElement).toBe(cancel.element)
    expect(cancel.text()).toBe('Cancel')
    expect(dialog.find('[data-role="confirm"]').text()).toBe('Yes, Delete')
    expect(dialog.find('[role="alertdialog"]').attributes('data-confirm-type')).toBe('danger')
  })
})
