/**
 * UTC offsets of the time zones an invitation names. An IANA zone name is
 * answered by the platform's time-zone database (Intl); any other name (the
 * Windows names some calendar programs write) by the VTIMEZONE definition the
 * file carries: its STANDARD and DAYLIGHT observances with their yearly rules.
 */

/** Offset in milliseconds (local wall clock minus UTC) in force at a UTC instant. */
export type OffsetAt = (utcMs: number) => number

interface YearlyRule {
  month: number
  /** Weekday 0 (Sunday) to 6 with its ordinal in the month (negative counts from the end). */
  weekday?: { day: number; ordinal: number }
  monthDay?: number
  untilUtc?: number
}

interface Observance {
  /** Local wall clock of the first onset, as if it were UTC. */
  startWall: number
  offsetFrom: number
  offsetTo: number
  rule?: YearlyRule
  /** Extra onsets (RDATE), local wall clock as if UTC. */
  extraWall: number[]
}

export interface ZoneDefinition {
  tzid: string
  observances: Observance[]
}

interface ZoneLine {
  name: string
  params: Record<string, string>
  value: string
}

const WEEKDAYS = ['SU', 'MO', 'TU', 'WE', 'TH', 'FR', 'SA']

function parseOffset(text: string): number | undefined {
  const m = /^([+-])(\d{2})(\d{2})(\d{2})?$/.exec(text.trim())
  if (!m) return undefined
  const ms = ((Number(m[2]) * 60 + Number(m[3])) * 60 + Number(m[4] ?? 0)) * 1000
  return m[1] === '-' ? -ms : ms
}

/** A date-time written YYYYMMDDTHHMMSS (optionally "Z") as milliseconds, read as if UTC. */
function parseWall(text: string): number | undefined {
  const m = /^(\d{4})(\d{2})(\d{2})(?:T(\d{2})(\d{2})(\d{2}))?Z?$/.exec(text.trim())
  if (!m) return undefined
  return Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]), Number(m[4] ?? 0), Number(m[5] ?? 0), Number(m[6] ?? 0))
}

function parseRule(text: string, startWall: number): YearlyRule | undefined {
  const parts = new Map<string, string>()
  for (const piece of text.split(';')) {
    const eq = piece.indexOf('=')
    if (eq > 0) parts.set(piece.slice(0, eq).trim().toUpperCase(), piece.slice(eq + 1).trim().toUpperCase())
  }
  if (parts.get('FREQ') !== 'YEARLY') return undefined
  const month = parts.has('BYMONTH') ? Number(parts.get('BYMONTH')) : new Date(startWall).getUTCMonth() + 1
  if (!Number.isInteger(month) || month < 1 || month > 12) return undefined
  const rule: YearlyRule = { month }
  const byDay = /^([+-]?\d{1,2})?(SU|MO|TU|WE|TH|FR|SA)$/.exec(parts.get('BYDAY') ?? '')
  if (byDay) rule.weekday = { day: WEEKDAYS.indexOf(byDay[2] ?? 'SU'), ordinal: byDay[1] ? Number(byDay[1]) : 1 }
  else if (parts.has('BYMONTHDAY')) rule.monthDay = Number(parts.get('BYMONTHDAY'))
  else rule.monthDay = new Date(startWall).getUTCDate()
  const until = parts.get('UNTIL')
  if (until) rule.untilUtc = parseWall(until)
  return rule
}

/** Reads the lines of one VTIMEZONE component (from after its BEGIN up to its END). */
export function parseZoneDefinition(lines: ZoneLine[]): ZoneDefinition | undefined {
  let tzid = ''
  const observances: Observance[] = []
  let current: Partial<Observance> & { ruleText?: string } | null = null
  for (const line of lines) {
    const value = line.value.trim()
    if (line.name === 'BEGIN' && (value.toUpperCase() === 'STANDARD' || value.toUpperCase() === 'DAYLIGHT')) {
      current = { extraWall: [] }
    } else if (line.name === 'END' && current && (value.toUpperCase() === 'STANDARD' || value.toUpperCase() === 'DAYLIGHT')) {
      if (current.startWall !== undefined && current.offsetFrom !== undefined && current.offsetTo !== undefined) {
        observances.push({
          startWall: current.startWall,
          offsetFrom: current.offsetFrom,
          offsetTo: current.offsetTo,
          rule: current.ruleText ? parseRule(current.ruleText, current.startWall) : undefined,
          extraWall: current.extraWall ?? [],
        })
      }
      current = null
    } else if (current) {
      if (line.name === 'DTSTART') current.startWall = parseWall(value)
      else if (line.name === 'TZOFFSETFROM') current.offsetFrom = parseOffset(value)
      else if (line.name === 'TZOFFSETTO') current.offsetTo = parseOffset(value)
      else if (line.name === 'RRULE') current.ruleText = value
      else if (line.name === 'RDATE') {
        for (const piece of value.split(',')) {
          const wall = parseWall(piece)
          if (wall !== undefined) current.extraWall?.push(wall)
        }
      }
    } else if (line.name === 'TZID') {
      tzid = value.replace(/^"|"$/g, '')
    }
  }
  return tzid && observances.length > 0 ? { tzid, observances } : undefined
}

/** The rule's onset in a given year, local wall clock as if UTC. */
function onsetInYear(rule: YearlyRule, year: number, timeOfDay: number): number | undefined {
  const monthIndex = rule.month - 1
  let day: number
  if (rule.weekday) {
    const { day: weekday, ordinal } = rule.weekday
    const daysInMonth = new Date(Date.UTC(year, monthIndex + 1, 0)).getUTCDate()
    if (ordinal > 0) {
      const firstWeekday = new Date(Date.UTC(year, monthIndex, 1)).getUTCDay()
      day = 1 + ((weekday - firstWeekday + 7) % 7) + (ordinal - 1) * 7
    } else {
      const lastWeekday = new Date(Date.UTC(year, monthIndex, daysInMonth)).getUTCDay()
      day = daysInMonth - ((lastWeekday - weekday + 7) % 7) + (ordinal + 1) * 7
    }
    if (day < 1 || day > daysInMonth) return undefined
  } else {
    day = rule.monthDay ?? 1
  }
  return Date.UTC(year, monthIndex, day) + timeOfDay
}

const DAY_MS = 86_400_000

function definitionOffset(zone: ZoneDefinition): OffsetAt {
  return (utcMs) => {
    const year = new Date(utcMs).getUTCFullYear()
    let best: { at: number; offset: number } | undefined
    let earliest: { at: number; offset: number } | undefined
    for (const obs of zone.observances) {
      const onsetsWall = [obs.startWall, ...obs.extraWall]
      if (obs.rule) {
        const timeOfDay = ((obs.startWall % DAY_MS) + DAY_MS) % DAY_MS
        for (const y of [year - 1, year]) {
          const wall = onsetInYear(obs.rule, y, timeOfDay)
          if (wall !== undefined && wall >= obs.startWall) onsetsWall.push(wall)
        }
      }
      for (const wall of onsetsWall) {
        const at = wall - obs.offsetFrom
        if (obs.rule?.untilUtc !== undefined && wall !== obs.startWall && at > obs.rule.untilUtc) continue
        if (!earliest || at < earliest.at) earliest = { at, offset: obs.offsetFrom }
        if (at <= utcMs && (!best || at > best.at)) best = { at, offset: obs.offsetTo }
      }
    }
    return best?.offset ?? earliest?.offset ?? 0
  }
}

const intlFormatters = new Map<string, Intl.DateTimeFormat | null>()

function intlFormatter(tzid: string): Intl.DateTimeFormat | null {
  if (!intlFormatters.has(tzid)) {
    let formatter: Intl.DateTimeFormat | null
    try {
      formatter = new Intl.DateTimeFormat('en-US', {
        timeZone: tzid,
        hourCycle: 'h23',
        year: 'numeric',
        month: 'numeric',
        day: 'numeric',
        hour: 'numeric',
        minute: 'numeric',
        second: 'numeric',
      })
    } catch {
      formatter = null
    }
    intlFormatters.set(tzid, formatter)
  }
  return intlFormatters.get(tzid) ?? null
}

function intlOffset(formatter: Intl.DateTimeFormat): OffsetAt {
  return (utcMs) => {
    const seconds = Math.floor(utcMs / 1000) * 1000
    const parts: Record<string, number> = {}
    for (const part of formatter.formatToParts(new Date(seconds))) {
      if (part.type !== 'literal') parts[part.type] = Number(part.value)
    }
    const wall = Date.UTC(
      parts.year ?? 1970,
      (parts.month ?? 1) - 1,
      parts.day ?? 1,
      (parts.hour ?? 0) % 24,
      parts.minute ?? 0,
      parts.second ?? 0,
    )
    return wall - seconds
  }
}

/** Offset function of a zone, or null when the zone is unknown. */
export function zoneOffsetResolver(tzid: string, zones: ReadonlyMap<string, ZoneDefinition>): OffsetAt | null {
  const formatter = intlFormatter(tzid)
  if (formatter) return intlOffset(formatter)
  const definition = zones.get(tzid)
  return definition ? definitionOffset(definition) : null
}
