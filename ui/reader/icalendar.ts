/**
 * Reads the calendar invitation carried by a message (an iCalendar
 * attachment) into the record the invitation card shows and answers.
 * Only what the card needs is read: the METHOD, one event, and the time-zone
 * definitions that give its local times a meaning.
 */
import { zoneOffsetResolver, type ZoneDefinition, parseZoneDefinition } from './icalendarZones'

export interface InvitationPerson {
  email: string
  name: string
}

export interface InvitationAttendee extends InvitationPerson {
  role: string
  partstat: string
  rsvp: boolean
}

export interface ParsedInvitation {
  /** Upper case, or undefined when the file names none. */
  method?: string
  uid: string
  summary: string
  description: string
  location: string
  /** YYYY-MM-DD (all-day) or YYYY-MM-DDTHH:MM:SS, or the raw text when neither. */
  start: string
  end: string
  startsAt?: Date
  endsAt?: Date
  isUtc: boolean
  isAllDay: boolean
  tzid: string
  organizer?: InvitationPerson
  attendees: InvitationAttendee[]
  sequence: number
  raw: string
}

interface ContentLine {
  name: string
  params: Record<string, string>
  value: string
}

interface DateProperty {
  value: string
  tzid: string
  isUtc: boolean
  isAllDay: boolean
}

/** Joins folded lines: a line starting with a blank or a tab continues the previous one. */
export function unfoldLines(text: string): string[] {
  const lines: string[] = []
  for (const line of text.replace(/\r\n/g, '\n').split('\n')) {
    if ((line.startsWith(' ') || line.startsWith('\t')) && lines.length > 0) {
      lines[lines.length - 1] += line.slice(1)
    } else {
      lines.push(line)
    }
  }
  return lines
}

/** Index of the first `target` outside double quotes, or -1. */
function indexOutsideQuotes(text: string, target: string, from = 0): number {
  let quoted = false
  for (let i = from; i < text.length; i++) {
    const ch = text[i]
    if (ch === '"') quoted = !quoted
    else if (ch === target && !quoted) return i
  }
  return -1
}

function splitOutsideQuotes(text: string, separator: string): string[] {
  const parts: string[] = []
  let start = 0
  for (;;) {
    const at = indexOutsideQuotes(text, separator, start)
    if (at < 0) break
    parts.push(text.slice(start, at))
    start = at + 1
  }
  parts.push(text.slice(start))
  return parts
}

/**
 * Splits one content line into name, parameters and value. Parameter values
 * may be quoted and then contain ":" or ";" (CN="Doe; Jane: Sales"), so the
 * separators are looked for outside quotes only.
 */
export function parseContentLine(line: string): ContentLine | null {
  const colon = indexOutsideQuotes(line, ':')
  if (colon < 0) return null
  const [rawName, ...rawParams] = splitOutsideQuotes(line.slice(0, colon), ';')
  const params: Record<string, string> = {}
  for (const param of rawParams) {
    const eq = param.indexOf('=')
    if (eq < 0) continue
    params[param.slice(0, eq).trim().toUpperCase()] = param.slice(eq + 1)
  }
  return { name: (rawName ?? '').trim().toUpperCase(), params, value: line.slice(colon + 1) }
}

export function unescapeText(value: string): string {
  return value.replace(/\\([nN,;\\])/g, (_, ch: string) => (ch === 'n' || ch === 'N' ? '\n' : ch))
}

function unquote(value: string): string {
  const trimmed = value.trim()
  return trimmed.length >= 2 && trimmed.startsWith('"') && trimmed.endsWith('"')
    ? trimmed.slice(1, -1)
    : trimmed
}

function personOf(line: ContentLine): InvitationPerson {
  return {
    email: line.value.replace(/^mailto:/i, '').trim(),
    name: line.params.CN !== undefined ? unquote(line.params.CN) : '',
  }
}

function readDate(line: ContentLine): DateProperty {
  const text = line.value.trim()
  const tzid = line.params.TZID !== undefined ? unquote(line.params.TZID) : ''
  const day = /^(\d{4})(\d{2})(\d{2})$/.exec(text)
  if (day) return { value: `${day[1]}-${day[2]}-${day[3]}`, tzid, isUtc: false, isAllDay: true }
  const stamp = /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})(Z?)$/.exec(text)
  if (stamp) {
    return {
      value: `${stamp[1]}-${stamp[2]}-${stamp[3]}T${stamp[4]}:${stamp[5]}:${stamp[6]}`,
      tzid,
      isUtc: stamp[7] === 'Z',
      isAllDay: false,
    }
  }
  return { value: text, tzid, isUtc: false, isAllDay: false }
}

const WALL_CLOCK = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})$/

/**
 * The instant of a date-time value: UTC when marked so, else the wall-clock
 * time in the named zone (found by two rounds of offset correction), else the
 * device's local time. Other texts are read as dates; undefined when invalid.
 */
export function instantOf(
  value: string,
  isUtc: boolean,
  tzid: string,
  zones: ReadonlyMap<string, ZoneDefinition> = new Map(),
): Date | undefined {
  const parts = WALL_CLOCK.exec(value)
  if (!parts) {
    const parsed = new Date(value)
    return Number.isNaN(parsed.getTime()) ? undefined : parsed
  }
  const [y, mo, d, h, mi, s] = parts.slice(1).map(Number) as [number, number, number, number, number, number]
  if (isUtc) return new Date(Date.UTC(y, mo - 1, d, h, mi, s))
  const offsetAt = tzid ? zoneOffsetResolver(tzid, zones) : null
  if (!offsetAt) return new Date(y, mo - 1, d, h, mi, s)
  const wall = Date.UTC(y, mo - 1, d, h, mi, s)
  const first = wall - offsetAt(wall)
  return new Date(wall - offsetAt(first))
}

/** Parses an iCalendar text; undefined when it is not a calendar. */
export function parseInvitation(text: string): ParsedInvitation | undefined {
  if (!/BEGIN:VCALENDAR/i.test(text)) return undefined
  const result: ParsedInvitation = {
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
    raw: text,
  }
  let startProp: DateProperty | undefined
  let endProp: DateProperty | undefined
  const zones = new Map<string, ZoneDefinition>()

  const lines = unfoldLines(text)
  let inEvent = false
  let nested = 0
  let eventAttendees: InvitationAttendee[] = []
  let zoneLines: ContentLine[] | null = null

  for (const raw of lines) {
    const line = parseContentLine(raw)
    if (!line) continue
    const componentName = line.value.trim().toUpperCase()

    if (zoneLines) {
      zoneLines.push(line)
      if (line.name === 'END' && componentName === 'VTIMEZONE') {
        const zone = parseZoneDefinition(zoneLines)
        if (zone) zones.set(zone.tzid, zone)
        zoneLines = null
      }
      continue
    }

    if (!inEvent) {
      if (line.name === 'BEGIN' && componentName === 'VEVENT') {
        inEvent = true
        nested = 0
        eventAttendees = []
      } else if (line.name === 'BEGIN' && componentName === 'VTIMEZONE') {
        zoneLines = []
      } else if (line.name === 'METHOD') {
        result.method = line.value.trim().toUpperCase()
      }
      continue
    }

    if (line.name === 'BEGIN') {
      nested++
      continue
    }
    if (line.name === 'END') {
      if (nested > 0) nested--
      else if (componentName === 'VEVENT') {
        inEvent = false
        // A later event overwrites the guest list only when it has one of its own.
        if (eventAttendees.length > 0) result.attendees = eventAttendees
      }
      continue
    }
    if (nested > 0) continue

    switch (line.name) {
      case 'UID':
        result.uid = line.value.trim()
        break
      case 'SUMMARY':
        result.summary = unescapeText(line.value)
        break
      case 'DESCRIPTION':
        result.description = unescapeText(line.value)
        break
      case 'LOCATION':
        result.location = unescapeText(line.value)
        break
      case 'SEQUENCE': {
        const n = Number(line.value.trim())
        result.sequence = line.value.trim() !== '' && Number.isFinite(n) ? n : 0
        break
      }
      case 'DTSTART':
        startProp = readDate(line)
        break
      case 'DTEND':
        endProp = readDate(line)
        break
      case 'ORGANIZER':
        result.organizer = personOf(line)
        break
      case 'ATTENDEE':
        eventAttendees.push({
          ...personOf(line),
          role: line.params.ROLE !== undefined ? unquote(line.params.ROLE) : 'REQ-PARTICIPANT',
          partstat: line.params.PARTSTAT !== undefined ? unquote(line.params.PARTSTAT) : 'NEEDS-ACTION',
          rsvp: (line.params.RSVP ?? '').trim().toUpperCase() === 'TRUE',
        })
        break
    }
  }
  // An event cut off before its END still counts with the guests read so far.
  if (inEvent && eventAttendees.length > 0) result.attendees = eventAttendees

  if (startProp) {
    result.start = startProp.value
    result.isAllDay = startProp.isAllDay
    result.isUtc = startProp.isUtc
    result.tzid = startProp.tzid
    if (!startProp.isAllDay) result.startsAt = instantOf(startProp.value, startProp.isUtc, startProp.tzid, zones)
  }
  if (endProp) {
    result.end = endProp.value
    if (!endProp.isAllDay) {
      result.endsAt = instantOf(endProp.value, endProp.isUtc, endProp.tzid || result.tzid, zones)
    }
  }
  return result
}
