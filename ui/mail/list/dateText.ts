/**
 * Row dates, always in United States English: the time for today, month and
 * day within the year, the full date before that.
 */

const timeFormat = new Intl.DateTimeFormat('en-US', { hour: 'numeric', minute: '2-digit', hour12: true })
const monthDayFormat = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric' })
const fullDateFormat = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', year: 'numeric' })

export function rowDateText(receivedAt: string, now: Date = new Date()): string {
  const date = new Date(receivedAt)
  if (Number.isNaN(date.getTime())) return ''
  const sameYear = date.getFullYear() === now.getFullYear()
  if (sameYear && date.getMonth() === now.getMonth() && date.getDate() === now.getDate()) return timeFormat.format(date)
  return sameYear ? monthDayFormat.format(date) : fullDateFormat.format(date)
}

/** The full date and time, for the date's tooltip. */
const tooltipFormat = new Intl.DateTimeFormat('en-US', { dateStyle: 'medium', timeStyle: 'short' })

export function rowDateTitle(receivedAt: string): string {
  const date = new Date(receivedAt)
  return Number.isNaN(date.getTime()) ? '' : tooltipFormat.format(date)
}
