/**
 * What the invitation card sends: the reply to the organizer and the event
 * added to the user's calendar, both derived from the parsed invitation.
 */
import type { CalendarEventRequest, CalendarRsvp } from '@/api/types'
import type { ParsedInvitation } from './icalendar'

export type RsvpAnswer = CalendarRsvp['partstat']

const DAY_MS = 86_400_000

/** The current time as YYYY-MM-DDTHH:MM:SS in UTC, for invitations without a start. */
export function utcStamp(now: Date): string {
  return now.toISOString().slice(0, 19)
}

function timeZoneOf(invitation: ParsedInvitation, deviceZone: string): string | undefined {
  if (invitation.tzid) return invitation.tzid
  if (invitation.isUtc) return 'Etc/UTC'
  return deviceZone || undefined
}

export function rsvpRequest(invitation: ParsedInvitation, partstat: RsvpAnswer, now: Date): CalendarRsvp {
  return {
    uid: invitation.uid,
    summary: invitation.summary,
    start: invitation.start || utcStamp(now),
    end: invitation.end,
    isAllDay: invitation.isAllDay,
    timeZone: invitation.tzid || (invitation.isUtc ? 'Etc/UTC' : undefined),
    location: invitation.location,
    organizerEmail: invitation.organizer?.email ?? '',
    organizerName: invitation.organizer?.name ?? '',
    partstat,
  }
}

function dateOnlyMs(value: string): number | undefined {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(value)
  return m ? Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])) : undefined
}

/** Length of the event in minutes: whole days for all-day events, at least 15 minutes otherwise. */
export function eventDurationMinutes(invitation: ParsedInvitation): number {
  if (invitation.isAllDay) {
    const start = dateOnlyMs(invitation.start)
    const end = dateOnlyMs(invitation.end)
    const days = start !== undefined && end !== undefined ? Math.round((end - start) / DAY_MS) : 0
    return Math.max(1, days || 1) * 24 * 60
  }
  const { startsAt, endsAt } = invitation
  const minutes = startsAt && endsAt ? Math.round((endsAt.getTime() - startsAt.getTime()) / 60_000) : 0
  return Math.max(15, minutes || 60)
}

export function calendarEventRequest(
  invitation: ParsedInvitation,
  deviceZone: string,
  now: Date,
): CalendarEventRequest {
  return {
    title: invitation.summary || '(No title)',
    description: invitation.description || '',
    start: invitation.start || utcStamp(now),
    durationMinutes: eventDurationMinutes(invitation),
    isAllDay: invitation.isAllDay,
    location: invitation.location || '',
    timeZone: timeZoneOf(invitation, deviceZone),
    participants: invitation.attendees
      .filter((attendee) => attendee.email)
      .map((attendee) => ({ name: attendee.name, email: attendee.email })),
  }
}

export function deviceTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone ?? ''
  } catch {
    return ''
  }
}
