/** Texts of the invitation card that depend on the invitation's contents. */
import type { ParsedInvitation } from './icalendar'

/** Catalogue key of the card's kind, by the invitation's METHOD. */
export function invitationKindKey(method: string | undefined): string {
  switch (method) {
    case 'REQUEST':
      return 'invite.invitation'
    case 'REPLY':
      return 'invite.reply'
    case 'CANCEL':
      return 'invite.cancelled'
    case 'COUNTER':
      return 'invite.counter'
    default:
      return 'invite.generic'
  }
}

function startDate(invitation: ParsedInvitation): Date | undefined {
  if (invitation.startsAt) return invitation.startsAt
  const day = /^(\d{4})-(\d{2})-(\d{2})$/.exec(invitation.start)
  if (day) return new Date(Number(day[1]), Number(day[2]) - 1, Number(day[3]))
  const parsed = new Date(invitation.start)
  return Number.isNaN(parsed.getTime()) ? undefined : parsed
}

/**
 * When the event takes place, in the device's locale and time zone:
 * "{date} · All day", "{date} · {time}", "{date} · {start} – {end}" on one
 * day, or "{date} · {start} → {end date}" across days.
 */
export function invitationTimeText(invitation: ParsedInvitation, allDayText: string, locale?: string): string {
  if (!invitation.start) return ''
  const start = startDate(invitation)
  if (!start) return invitation.start
  const dateFormat = new Intl.DateTimeFormat(locale, { weekday: 'short', month: 'short', day: 'numeric', year: 'numeric' })
  const timeFormat = new Intl.DateTimeFormat(locale, { hour: 'numeric', minute: '2-digit' })
  const date = dateFormat.format(start)
  if (invitation.isAllDay) return `${date} · ${allDayText}`
  if (!invitation.startsAt) return date
  const startTime = timeFormat.format(invitation.startsAt)
  const end = invitation.endsAt
  if (!end) return `${date} · ${startTime}`
  if (end.toDateString() === invitation.startsAt.toDateString()) {
    return `${date} · ${startTime} – ${timeFormat.format(end)}`
  }
  return `${date} · ${startTime} → ${dateFormat.format(end)}`
}
