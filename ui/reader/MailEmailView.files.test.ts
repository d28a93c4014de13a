// Attachments, inline images and calendar invitations of the message view.
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import type { VueWrapper } from '@vue/test-utils'
import { reactive } from 'vue'
import type { Attachment } from '@/api/types'
import { useToasts } from '@/shell/useToasts'
import { useMessageRendering } from './useMessageRendering'
import { message, mountView, settle } from './testing/readerFixtures'

const api = vi.hoisted(() => ({
  sendMdn: vi.fn(),
  downloadAttachment: vi.fn(),
  getCalendars: vi.fn(),
  sendCalendarRsvp: vi.fn(),
  createCalendarEvent: vi.fn(),
}))
const engine = vi.hoisted(() => ({ downloadAttachment: vi.fn() }))
vi.mock('@/api/mailApiService', () => ({ mailApi: api }))
vi.mock('@/offline/useSyncEngine', () => ({ useSyncEngine: () => engine }))

const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13])
const served = (content: BlobPart, type = 'application/octet-stream') => ({
  blob: new Blob([content], { type }),
  contentType: type,
  fromCache: false,
})

let wrapper: VueWrapper | null = null
let created: Blob[] = []
let revoked: string[] = []

beforeEach(() => {
  useToasts().clear()
  for (const fn of [...Object.values(api), engine.downloadAttachment]) fn.mockReset()
  created = []
  revoked = []
  let next = 0
  vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => {
    created.push(blob as Blob)
    return `blob:test/${next++}`
  })
  vi.spyOn(URL, 'revokeObjectURL').mockImplementation((url) => void revoked.push(url))
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  vi.unstubAllGlobals()
  useMessageRendering().setMode('inline')
})

function toasts() {
  return useToasts().toasts.value.map((toast) => ({ type: toast.type, title: toast.title, message: toast.message }))
}

const attachment = (overrides: Partial<Attachment>): Attachment => ({
  blobId: 'blob',
  filename: 'file.bin',
  contentType: 'application/octet-stream',
  size: 2048,
  disposition: 'attachment',
  ...overrides,
})

function tile(name: string) {
  return wrapper!.findAll('.attachment-list li').find((li) => li.text().includes(name))!
}

describe('attachments', () => {
  test('tiles list what the body does not draw, with thumbnails for images', async () => {
    engine.downloadAttachment.mockImplementation(async (blobId: string) =>
      blobId === 'photo' ? served(PNG) : served('not an image'),
    )
    wrapper = mountView({
      threadMessages: [
        message('m0', {
          bodyHtml: '<p>Logo: <img src="cid:logo@x"></p>',
          attachments: [
            attachment({ blobId: 'logo', filename: 'logo.png', contentType: 'image/png', disposition: 'inline', contentId: '<logo@x>' }),
            attachment({ blobId: 'photo', filename: 'photo.jpg', contentType: 'image/jpeg', size: 1536 }),
            attachment({ blobId: 'fake', filename: 'fake.png', contentType: 'image/png', size: 0 }),
            attachment({ blobId: 'doc', filename: 'notes.txt', contentType: 'text/plain', size: 0 }),
          ],
        }),
      ],
    })
    await settle()
    expect(wrapper.findAll('.attachment-list li').map((li) => li.text())).toEqual([
      'photo.jpg1.5 KB',
      'fake.pngpng',
      'notes.txtplain',
    ])
    expect(tile('photo.jpg').find('img').attributes('src')).toMatch(/^blob:test\//)
    expect(tile('fake.png').find('img').exists()).toBe(false)
    expect(engine.downloadAttachment).toHaveBeenCalledWith('photo', {
      messageId: 'm0',
      filename: 'photo.jpg',
      contentType: 'image/jpeg',
      size: 1536,
    })
  })

  test('inline images are fetched once and drawn from local copies', async () => {
    useMessageRendering().setMode('frame')
    engine.downloadAttachment.mockResolvedValue(served(PNG, 'image/png'))
    wrapper = mountView({
      threadMessages: [
        message('m0', {
          bodyHtml: '<img src="cid:logo@x"><img src=\'CID:logo@x\'><img src="cid:missing@x">',
          attachments: [attachment({ blobId: 'logo', disposition: 'inline', contentId: '<Logo@X>' })],
        }),
      ],
    })
    await settle()
    expect(engine.downloadAttachment).toHaveBeenCalledTimes(1)
    const srcdoc = wrapper.find('iframe').attributes('srcdoc') ?? ''
    expect(srcdoc.match(/src="blob:test\/0"/g)).toHaveLength(2)
    expect(srcdoc).toContain('src="cid:missing@x"')
  })

  test('a download saves the bytes untyped under the file name; a failure says why', async () => {
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => {})
    engine.downloadAttachment.mockResolvedValueOnce(served('<html>', 'text/html'))
    engine.downloadAttachment.mockRejectedValueOnce(new Error('Download failed: 500'))
    wrapper = mountView({
      threadMessages: [message('m0', { attachments: [attachment({ blobId: 'page', filename: 'page.html' })] })],
    })
    await tile('page.html').find('.attachment-download').trigger('click')
    await settle()
    expect(click).toHaveBeenCalledTimes(1)
    expect(created.at(-1)?.type).toBe('application/octet-stream')
    expect((click.mock.contexts[0] as HTMLAnchorElement).download).toBe('page.html')

    await tile('page.html').find('.attachment-open').trigger('click')
    await settle()
    expect(toasts()).toEqual([{ type: 'error', title: 'Download failed', message: 'Download failed: 500' }])
  })

  test.each([
    ['a real PDF', '%PDF-1.7 content', 'pdf'],
    ['HTML posing as a PDF', '<html><script>parent.x=1</script>', 'error'],
  ])('preview of %s', async (_, content, outcome) => {
    engine.downloadAttachment.mockResolvedValue(served(content, 'application/pdf'))
    wrapper = mountView({
      threadMessages: [message('m0', { attachments: [attachment({ blobId: 'doc', filename: 'report.pdf' })] })],
    })
    await tile('report.pdf').find('.attachment-open').trigger('click')
    await settle()
    const dialog = document.querySelector('.attachment-preview')!
    if (outcome === 'pdf') {
      const frame = dialog.querySelector('iframe')!
      expect(frame.getAttribute('src')).toMatch(/^blob:test\//)
      expect(created.at(-1)?.type).toBe('application/pdf')
      const url = frame.getAttribute('src')!
      ;(dialog.querySelector('button[aria-label="Close"]') as HTMLButtonElement).click()
      await settle()
      expect(revoked).toContain(url)
    } else {
      expect(dialog.querySelector('iframe')).toBeNull()
      expect(dialog.querySelector('.preview-error')?.textContent?.trim()).toBe('Could not load preview')
    }
  })

  test('in the desktop window a PDF preview offers the download instead of an empty frame', async () => {
    vi.stubGlobal('__QUORVEL_HOST__', { invoke: vi.fn() })
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => {})
    engine.downloadAttachment.mockResolvedValue(served('%PDF-1.7 content', 'application/pdf'))
    wrapper = mountView({
      threadMessages: [message('m0', { attachments: [attachment({ blobId: 'doc', filename: 'report.pdf' })] })],
    })
    await tile('report.pdf').find('.attachment-open').trigger('click')
    await settle()
    const dialog = document.querySelector('.attachment-preview')!
    expect(dialog.querySelector('iframe')).toBeNull()
    const fallback = dialog.querySelector('.preview-pdf-fallback')!
    expect(fallback.textContent).toContain('This PDF cannot be shown here.')
    ;(fallback.querySelector('.preview-download') as HTMLButtonElement).click()
    await settle()
    expect(click).toHaveBeenCalledTimes(1)
    expect((click.mock.contexts[0] as HTMLAnchorElement).download).toBe('report.pdf')
  })

  test('attachments that arrive with the body after opening get thumbnails and invitation cards', async () => {
    engine.downloadAttachment.mockResolvedValue(served(PNG))
    api.downloadAttachment.mockResolvedValue({
      blob: new Blob(['BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Late invite\r\nEND:VEVENT\r\nEND:VCALENDAR']),
      contentType: 'text/calendar',
    })
    const opened = reactive(message('m0', { bodyText: undefined, attachments: undefined }))
    wrapper = mountView({ threadMessages: [opened] })
    await settle()
    // A stored body comes first, without attachments; the service's body brings them.
    opened.bodyText = 'Body'
    opened.attachments = []
    await settle()
    opened.attachments = [
      attachment({ blobId: 'pic', filename: 'pic.png', contentType: 'image/png' }),
      attachment({ blobId: 'cal', filename: 'invite.ics', contentType: 'text/calendar' }),
    ]
    await settle()
    expect(tile('pic.png').find('img').exists()).toBe(true)
    expect(wrapper.find('.invitation-card').text()).toContain('Late invite')
  })

  test('every object URL is released when the view goes away', async () => {
    engine.downloadAttachment.mockResolvedValue(served(PNG))
    wrapper = mountView({
      threadMessages: [message('m0', { attachments: [attachment({ blobId: 'p', filename: 'p.png', contentType: 'image/png' })] })],
    })
    await settle()
    expect(created).toHaveLength(1)
    wrapper.unmount()
    wrapper = null
    expect(revoked).toEqual(['blob:test/0'])
  })
})

describe('invitations', () => {
  const ics = (...event: string[]) =>
    ['BEGIN:VCALENDAR', 'METHOD:REQUEST', 'BEGIN:VEVENT', 'UID:ev-1', 'SUMMARY:Planning', ...event, 'END:VEVENT', 'END:VCALENDAR'].join('\r\n')
  const withOrganizer = ics(
    'DTSTART:20240610T090000Z',
    'DTEND:20240610T100000Z',
    'ORGANIZER;CN=Jane:mailto:jane@example.com',
    'ATTENDEE;CN=Me:mailto:me@quorvel.test',
  )

  async function openInvitation(text: string) {
    api.downloadAttachment.mockResolvedValue({ blob: new Blob([text]), contentType: 'text/calendar' })
    wrapper = mountView({
      threadMessages: [
        message('m0', {
          attachments: [attachment({ blobId: 'ics', filename: '', contentType: 'TEXT/CALENDAR; method=REQUEST' })],
        }),
      ],
    })
    await settle()
    expect(api.downloadAttachment).toHaveBeenCalledWith('mb1', 'ics', 'invite.ics')
  }

  function button(label: string) {
    return wrapper!.find('.invitation-card').findAll('button').find((b) => b.text() === label)!
  }

  test('the card shows the event', async () => {
    await openInvitation(withOrganizer)
    const card = wrapper!.find('.invitation-card')
    expect(card.text()).toContain('Invitation · Jane')
    expect(card.text()).toContain('Planning')
    expect(card.text()).toContain('1 guest')
  })

  test('Accept sends the answer and adds the event to the default calendar', async () => {
    api.sendCalendarRsvp.mockResolvedValue({ message: 'RSVP sent' })
    api.getCalendars.mockResolvedValue({ calendars: [{ id: 'c1', name: 'Other' }, { id: 'c2', name: 'Main', isDefault: true }] })
    api.createCalendarEvent.mockResolvedValue({ id: 'e1', start: '' })
    await openInvitation(withOrganizer)
    await button('Accept').trigger('click')
    await settle()
    expect(api.sendCalendarRsvp).toHaveBeenCalledWith('mb1', expect.objectContaining({ uid: 'ev-1', partstat: 'ACCEPTED', organizerEmail: 'jane@example.com' }))
    expect(api.createCalendarEvent).toHaveBeenCalledWith(
      'mb1',
      'c2',
      expect.objectContaining({ title: 'Planning', durationMinutes: 60, timeZone: 'Etc/UTC' }),
    )
    // Added silently after the answer: only the answer's toast.
    expect(toasts()).toEqual([{ type: 'success', title: 'Accepted sent', message: 'jane@example.com' }])
    expect(wrapper!.find('.invitation-card [role="status"]').text()).toBe('Accepted · reply sent to jane@example.com')
  })

  test('Decline sends the answer and adds nothing', async () => {
    api.sendCalendarRsvp.mockResolvedValue({ message: 'RSVP sent' })
    await openInvitation(withOrganizer)
    await button('Decline').trigger('click')
    await settle()
    expect(api.sendCalendarRsvp).toHaveBeenCalledWith('mb1', expect.objectContaining({ partstat: 'DECLINED' }))
    expect(api.getCalendars).not.toHaveBeenCalled()
    expect(api.createCalendarEvent).not.toHaveBeenCalled()
  })

  test.each([
    ['without an organizer', ics('DTSTART:20240610T090000Z'), 'Accept', null, [{ type: 'error', title: 'RSVP', message: 'This invite has no organizer to reply to.' }]],
    ['when the answer fails', withOrganizer, 'Maybe', new Error('Failed to send RSVP'), [{ type: 'error', title: 'RSVP failed', message: 'Failed to send RSVP' }]],
  ])('no answer goes out %s', async (_, text, label, failure, expected) => {
    if (failure) api.sendCalendarRsvp.mockRejectedValue(failure)
    await openInvitation(text)
    await button(label).trigger('click')
    await settle()
    if (!failure) expect(api.sendCalendarRsvp).not.toHaveBeenCalled()
    expect(api.createCalendarEvent).not.toHaveBeenCalled()
    expect(toasts()).toEqual(expected)
  })

  test('adding needs a calendar; the look-up is made once', async () => {
    api.getCalendars.mockResolvedValue({ calendars: [] })
    await openInvitation(withOrganizer)
    await button('Add to calendar').trigger('click')
    await settle()
    await button('Add to calendar').trigger('click')
    await settle()
    expect(api.getCalendars).toHaveBeenCalledTimes(1)
    expect(toasts()[0]).toEqual({ type: 'error', title: 'Add to calendar', message: 'No calendar available on this mailbox' })
  })

  test('Dismiss hides the card; a file that is not a calendar shows none', async () => {
    await openInvitation(withOrganizer)
    await button('Dismiss').trigger('click')
    expect(wrapper!.find('.invitation-card').exists()).toBe(false)
    wrapper!.unmount()
    await openInvitation('not a calendar at all')
    expect(wrapper!.find('.invitation-card').exists()).toBe(false)
  })
})
