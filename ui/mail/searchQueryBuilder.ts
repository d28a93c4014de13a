/**
 * The search options form and the search text it stands for. Dates are
 * counted in calendar days of one calendar, so the window around an anchor
 * date comes out the same in every time zone and across daylight-saving
 * changes; the service reads "after:" and "before:" as whole days.
 */
import { parseSearchQuery, quoteTermValue, sameTerm } from './searchQuery'

export type SizeOperator = 'larger' | 'smaller'
export type SizeUnit = 'MB' | 'KB'
export type DateWithin = '' | '1d' | '3d' | '1w' | '2w' | '1m' | '2m' | '6m' | '1y'
export type SearchIn = 'anywhere' | 'inbox' | 'starred' | 'sent' | 'drafts' | 'archive' | 'spam' | 'trash'

export interface AdvancedSearchForm {
  from: string
  to: string
  subject: string
  hasTheWords: string
  doesntHave: string
  /** A number when given; null for none. */
  size: number | null
  sizeOp: SizeOperator
  sizeUnit: SizeUnit
  dateWithin: DateWithin
  /** YYYY-MM-DD, or empty for today. */
  dateAnchor: string
  searchIn: SearchIn
  hasAttachment: boolean
}

export const SIZE_OPERATORS: readonly SizeOperator[] = ['larger', 'smaller']
export const SIZE_UNITS: readonly SizeUnit[] = ['MB', 'KB']
export const DATE_WITHIN_CHOICES: readonly DateWithin[] = ['', '1d', '3d', '1w', '2w', '1m', '2m', '6m', '1y']
export const SEARCH_IN_CHOICES: readonly SearchIn[] = ['anywhere', 'inbox', 'starred', 'sent', 'drafts', 'archive', 'spam', 'trash']

export function defaultSearchForm(initialQuery = ''): AdvancedSearchForm {
  return {
    from: '',
    to: '',
    subject: '',
    hasTheWords: initialQuery,
    doesntHave: '',
    size: null,
    sizeOp: 'larger',
    sizeUnit: 'MB',
    dateWithin: '',
    dateAnchor: '',
    searchIn: 'anywhere',
    hasAttachment: false,
  }
}

const UNIT_DAYS: Record<string, number> = { d: 1, w: 7, m: 30, y: 365 }

/** The window of a "date within" choice in days: its leading number (1 without one) times its unit. */
export function windowDays(dateWithin: string): number {
  const match = /^(\d*)(.*)$/.exec(dateWithin.trim()) ?? ['', '', '']
  const count = match[1] ? Number(match[1]) : 1
  return count * (UNIT_DAYS[match[2]] ?? 1)
}

interface CalendarDate {
  year: number
  month: number
  day: number
}

function parseAnchor(anchor: string): CalendarDate | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(anchor.trim())
  if (!match) return null
  const date = { year: Number(match[1]), month: Number(match[2]), day: Number(match[3]) }
  const check = new Date(Date.UTC(date.year, date.month - 1, date.day))
  return check.getUTCMonth() === date.month - 1 && check.getUTCDate() === date.day ? date : null
}

/** The device's calendar date of a moment. */
export function calendarDateOf(moment: Date): CalendarDate {
  return { year: moment.getFullYear(), month: moment.getMonth() + 1, day: moment.getDate() }
}

// Calendar arithmetic runs on UTC day numbers, where every day has 24 hours.
function addDays(date: CalendarDate, days: number): CalendarDate {
  const moved = new Date(Date.UTC(date.year, date.month - 1, date.day + days))
  return { year: moved.getUTCFullYear(), month: moved.getUTCMonth() + 1, day: moved.getUTCDate() }
}

function slashDate(date: CalendarDate): string {
  const pad = (value: number) => String(value).padStart(2, '0')
  return `${String(date.year).padStart(4, '0')}/${pad(date.month)}/${pad(date.day)}`
}

/** The terms of the options form in their fixed order, joined by single blanks. */
export function buildSearchQuery(form: AdvancedSearchForm, now: Date = new Date()): string {
  const parts: string[] = []
  const field = (operator: string, value: string) => {
    const trimmed = value.trim()
    if (trimmed) parts.push(`${operator}:${quoteTermValue(trimmed)}`)
  }
  field('from', form.from)
  field('to', form.to)
  field('subject', form.subject)
  const words = form.hasTheWords.trim()
  if (words) parts.push(words)
  for (const word of form.doesntHave.split(/\s+/)) {
    if (word) parts.push(`-${quoteTermValue(word)}`)
  }
  if (typeof form.size === 'number' && Number.isFinite(form.size) && form.size > 0) {
    parts.push(`${form.sizeOp}:${form.size}${form.sizeUnit === 'KB' ? 'K' : 'M'}`)
  }
  if (form.dateWithin) {
    // Without an anchor the window is counted around today rather than dropped.
    const anchor = parseAnchor(form.dateAnchor) ?? calendarDateOf(now)
    const days = windowDays(form.dateWithin)
    parts.push(`after:${slashDate(addDays(anchor, -days))}`, `before:${slashDate(addDays(anchor, days))}`)
  }
  // Reopening the dialog hands it the last text as "Has words": terms it
  // already holds are not added a second time.
  const held = parseSearchQuery(words)
  const addUnlessHeld = (term: string) => {
    const [parsed] = parseSearchQuery(term)
    if (!held.some((existing) => sameTerm(existing, parsed))) parts.push(term)
  }
  addUnlessHeld(`in:${form.searchIn}`)
  if (form.hasAttachment) addUnlessHeld('has:attachment')
  return parts.join(' ')
}
