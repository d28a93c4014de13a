import { describe, expect, test } from 'vitest'
import { parseInvitation, type ParsedInvitation } from './icalendar'
import { calendarEventRequest, eventDurationMinutes, rsvpRequest } from './invitationRequests'
import { invitationKindKey, invitationTimeText } from './invitationText'

function eventOf(...lines: string[]): ParsedInvitation {
  const parsed = parseInvitation(['BEGIN:VCALENDAR', 'BEGIN:VEVENT', ...lines, 'END:VEVENT', 'END:VCALENDAR'].join('\n'))
  if (!parsed) throw new Error('fixture is not a calendar')
  return parsed
}

const NOW = new Date('2024-05-06T07:08:09.000Z')

describe('what is added to the calendar', () => {
  test.each([
    ['all-day, ending the next day', ['DTSTART;VALUE=DATE:20240610', 'DTEND;VALUE=DATE:20240611'], 24 * 60],
    ['all-day over three days', ['DTSTART;VALUE=DATE:20240610', 'DTEND;VALUE=DATE:20240613'], 3 * 24 * 60],
    ['all-day without an end', ['DTSTART;VALUE=DATE:20240610'], 24 * 60],
    ['timed without an end', ['DTSTART:20240610T090000Z'], 60],
    ['ten minutes', ['DTSTART:20240610T090000Z', 'DTEND:20240610T091000Z'], 15],
    ['ninety minutes', ['DTSTART:20240610T090000Z', 'DTEND:20240610T103000Z'], 90],
  ])('duration of %s', (_, lines, minutes) => {
    expect(eventDurationMinutes(eventOf(...lines))).toBe(minutes)
  })

  test('the event carries the invitation, the guests with addresses and the zone', () => {
    const invitation = eventOf(
      'SUMMARY:Review',
      'DTSTART;TZID=Europe/Berlin:20240610T090000',
      'DTEND;TZID=Europe/Berlin:20240610T100000',
      'ATTENDEE;CN=Bob:mailto:bob@example.com',
      'ATTENDEE;CN=Nobody:',
    )
    expect(calendarEventRequest(invitation, 'America/Chicago', NOW)).toEqual({
      title: 'Review',
      description: '',
      start: '2024-06-10T09:00:00',
      durationMinutes: 60,
      isAllDay: false,
      location: '',
      timeZone: 'Europe/Berlin',
      participants: [{ name: 'Bob', email: 'bob@example.com' }],
    })
  })

  test.each([
    ['a zone of its own', 'DTSTART;TZID=Asia/Tokyo:20240610T090000', 'Asia/Tokyo'],
    ['UTC', 'DTSTART:20240610T090000Z', 'Etc/UTC'],
    ['floating time', 'DTSTART:20240610T090000', 'America/Chicago'],
  ])('time zone of an event in %s', (_, line, zone) => {
    expect(calendarEventRequest(eventOf(line), 'America/Chicago', NOW).timeZone).toBe(zone)
  })

  test('an event without a title or start gets "(No title)" and the current UTC time', () => {
    const request = calendarEventRequest(eventOf('UID:x'), 'UTC', NOW)
    expect(request.title).toBe('(No title)')
    expect(request.start).toBe('2024-05-06T07:08:09')
  })
})

describe('the RSVP', () => {
  test('carries the invitation and the answer', () => {
    const invitation = eventOf(
      'UID:abc',
      'SUMMARY:Sync',
      'LOCATION:Room 4',
      'DTSTART:20240610T090000Z',
      'DTEND:20240610T093000Z',
      'ORGANIZER;CN=Jane:mailto:jane@example.com',
    )
    expect(rsvpRequest(invitation, 'TENTATIVE', NOW)).toEqual({
      uid: 'abc',
      summary: 'Sync',
      start: '2024-06-10T09:00:00',
      end: '2024-06-10T09:30:00',
      isAllDay: false,
      timeZone: 'Etc/UTC',
      location: 'Room 4',
      organizerEmail: 'jane@example.com',
      organizerName: 'Jane',
      partstat: 'TENTATIVE',
    })
  })

  test('a floating time sends no zone', () => {
    expect(rsvpRequest(eventOf('DTSTART:20240610T090000'), 'ACCEPTED', NOW).timeZone).toBeUndefined()
  })
})

describe('card texts', () => {
  test.each([
    ['REQUEST', 'invite.invitation'],
    ['REPLY', 'invite.reply'],
    ['CANCEL', 'invite.cancelled'],
    ['COUNTER', 'invite.counter'],
    ['REFRESH', 'invite.generic'],
    [undefined, 'invite.generic'],
  ])('kind of %s', (method, key) => {
    expect(invitationKindKey(method)).toBe(key)
  })

  const local = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min)
  const base: ParsedInvitation = {
    uid: '',
    summary: '',
    description: '',
    location: '',
    start: '',
    end: '',
    isUtc: false,
    isAllDay: false,
    tzid: '',
    attendees: [],
    sequence: 0,
    raw: '',
  }
  test.each([
    ['no start', { ...base }, ''],
    ['all day', { ...base, start: '2024-03-04', end: '2024-03-05', isAllDay: true }, 'Mon, Mar 4, 2024 · All day'],
    ['no end', { ...base, start: 'x', startsAt: local(2024, 3, 4, 9) }, 'Mon, Mar 4, 2024 · 9:00 AM'],
    [
      'same day',
      { ...base, start: 'x', startsAt: local(2024, 3, 4, 9), endsAt: local(2024, 3, 4, 10, 30) },
      'Mon, Mar 4, 2024 · 9:00 AM – 10:30 AM',
    ],
    [
      'across days',
      { ...base, start: 'x', startsAt: local(2024, 3, 4, 22), endsAt: local(2024, 3, 5, 1) },
      'Mon, Mar 4, 2024 · 10:00 PM → Tue, Mar 5, 2024',
    ],
  ])('time text: %s', (_, invitation, expected) => {
    expect(invitationTimeText(invitation, 'All day', 'en-US').replace(/\u202f/g, ' ')).toBe(expected)
  })
})
