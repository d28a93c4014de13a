import { describe, expect, test } from 'vitest'
import { instantOf, parseInvitation } from './icalendar'

function calendar(...lines: string[]): string {
  return ['BEGIN:VCALENDAR', 'VERSION:2.0', ...lines, 'END:VCALENDAR'].join('\r\n')
}

const WINDOWS_ZONE = [
  'BEGIN:VTIMEZONE',
  'TZID:W. Europe Standard Time',
  'BEGIN:STANDARD',
  'DTSTART:16010101T030000',
  'TZOFFSETFROM:+0200',
  'TZOFFSETTO:+0100',
  'RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=10',
  'END:STANDARD',
  'BEGIN:DAYLIGHT',
  'DTSTART:16010101T020000',
  'TZOFFSETFROM:+0100',
  'TZOFFSETTO:+0200',
  'RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=3',
  'END:DAYLIGHT',
  'END:VTIMEZONE',
]

describe('parseInvitation', () => {
  test('reads a typical invitation: folded lines, quoted parameters, escapes, guests', () => {
    const text = calendar(
      'METHOD: request ',
      'BEGIN:VEVENT',
      'UID: 42@example.com ',
      'SUMMARY:Planning\\, budget\\; and \\\\ notes\\nsecond line',
      'DESCRIPTION:A long description that was fol',
      ' ded over two lines and a t',
      '\tab',
      'LOCATION:Room 1\\, Floor 2',
      'SEQUENCE:3',
      'ORGANIZER;CN="Doe: Jane; Sales":MAILTO:jane@example.com',
      'ATTENDEE;CN=Bob;ROLE=OPT-PARTICIPANT;PARTSTAT=ACCEPTED;RSVP=true:mailto:bob@example.com',
      'ATTENDEE:mailto:carol@example.com',
      'BEGIN:VALARM',
      'DESCRIPTION:Reminder must not replace the event text',
      'END:VALARM',
      'DTSTART:20240304T090000Z',
      'DTEND:20240304T103000Z',
      'END:VEVENT',
    )
    const invitation = parseInvitation(text)
    expect(invitation).toMatchObject({
      method: 'REQUEST',
      uid: '42@example.com',
      summary: 'Planning, budget; and \\ notes\nsecond line',
      description: 'A long description that was folded over two lines and a tab',
      location: 'Room 1, Floor 2',
      sequence: 3,
      organizer: { email: 'jane@example.com', name: 'Doe: Jane; Sales' },
      attendees: [
        { email: 'bob@example.com', name: 'Bob', role: 'OPT-PARTICIPANT', partstat: 'ACCEPTED', rsvp: true },
        { email: 'carol@example.com', name: '', role: 'REQ-PARTICIPANT', partstat: 'NEEDS-ACTION', rsvp: false },
      ],
      start: '2024-03-04T09:00:00',
      end: '2024-03-04T10:30:00',
      isUtc: true,
      isAllDay: false,
      tzid: '',
      raw: text,
    })
    expect(invitation?.startsAt?.toISOString()).toBe('2024-03-04T09:00:00.000Z')
    expect(invitation?.endsAt?.toISOString()).toBe('2024-03-04T10:30:00.000Z')
  })

  test.each([
    ['not a calendar', 'BEGIN:VCARD\r\nFN:Someone\r\nEND:VCARD'],
    ['empty text', ''],
  ])('gives no invitation for %s', (_, text) => {
    expect(parseInvitation(text)).toBeUndefined()
  })

  test('an all-day event has dates and no instants', () => {
    const invitation = parseInvitation(
      calendar('BEGIN:VEVENT', 'DTSTART;VALUE=DATE:20240610', 'DTEND;VALUE=DATE:20240611', 'END:VEVENT'),
    )
    expect(invitation).toMatchObject({ start: '2024-06-10', end: '2024-06-11', isAllDay: true, isUtc: false })
    expect(invitation?.startsAt).toBeUndefined()
    expect(invitation?.endsAt).toBeUndefined()
  })

  test('a later event overwrites what an earlier one set; a non-number sequence counts as 0', () => {
    const invitation = parseInvitation(
      calendar(
        'BEGIN:VEVENT',
        'SUMMARY:First',
        'LOCATION:Kept',
        'SEQUENCE:7',
        'ATTENDEE:mailto:a@example.com',
        'END:VEVENT',
        'BEGIN:VEVENT',
        'SUMMARY:Second',
        'SEQUENCE:soon',
        'END:VEVENT',
      ),
    )
    expect(invitation).toMatchObject({ summary: 'Second', location: 'Kept', sequence: 0 })
    expect(invitation?.attendees.map((a) => a.email)).toEqual(['a@example.com'])
  })

  test.each([
    ['an IANA zone in winter', 'TZID=Europe/Berlin', '20240115T100000', [], '2024-01-15T09:00:00.000Z'],
    ['an IANA zone in summer', 'TZID=America/New_York', '20240701T090000', [], '2024-07-01T13:00:00.000Z'],
    ['a quoted IANA zone', 'TZID="Asia/Kolkata"', '20240301T093000', [], '2024-03-01T04:00:00.000Z'],
    ['a Windows zone defined by the file, winter', 'TZID=W. Europe Standard Time', '20240115T100000', WINDOWS_ZONE, '2024-01-15T09:00:00.000Z'],
    ['a Windows zone defined by the file, summer', 'TZID=W. Europe Standard Time', '20240715T100000', WINDOWS_ZONE, '2024-07-15T08:00:00.000Z'],
    ['the day after the spring change', 'TZID=W. Europe Standard Time', '20240401T100000', WINDOWS_ZONE, '2024-04-01T08:00:00.000Z'],
  ])('start in %s', (_, parameter, value, zone, expected) => {
    const invitation = parseInvitation(
      calendar(...zone, 'BEGIN:VEVENT', `DTSTART;${parameter}:${value}`, `DTEND:${value}`, 'END:VEVENT'),
    )
    expect(invitation?.startsAt?.toISOString()).toBe(expected)
    // DTEND without a zone of its own takes the start's.
    expect(invitation?.endsAt?.toISOString()).toBe(expected)
    expect(invitation?.isUtc).toBe(false)
  })

  test('an unknown zone and a missing zone mean the device time', () => {
    const invitation = parseInvitation(
      calendar('BEGIN:VEVENT', 'DTEND:20240115T110000', 'DTSTART;TZID=Mars/Olympus:20240115T100000', 'END:VEVENT'),
    )
    expect(invitation?.tzid).toBe('Mars/Olympus')
    expect(invitation?.startsAt?.getTime()).toBe(new Date(2024, 0, 15, 10, 0, 0).getTime())
    expect(invitation?.endsAt?.getTime()).toBe(new Date(2024, 0, 15, 11, 0, 0).getTime())
  })
})

describe('instantOf', () => {
  test.each([
    ['an ISO text', '2024-05-01T12:00:00.000Z', '2024-05-01T12:00:00.000Z'],
    ['nonsense', 'next tuesday-ish', undefined],
  ])('reads %s as a date', (_, value, expected) => {
    expect(instantOf(value, false, '')?.toISOString()).toBe(expected)
  })
})
