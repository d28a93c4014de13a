/** The snooze picker's preset wake-up times, from the device's local clock. */

export type SnoozePresetKey = 'later-today' | 'tomorrow' | 'this-weekend' | 'next-week' | 'someday'

export interface SnoozePreset {
  key: SnoozePresetKey
  /** Wake-up time; none for "Someday". */
  at: Date | null
}

function atHour(base: Date, daysAhead: number, hour: number): Date {
  return new Date(base.getFullYear(), base.getMonth(), base.getDate() + daysAhead, hour, 0, 0, 0)
}

function daysUntil(weekday: number, target: number): number {
  const days = (target - weekday + 7) % 7
  return days === 0 ? 7 : days
}

export function snoozePresets(now: Date): SnoozePreset[] {
  const laterToday = atHour(now, 0, 15)
  return [
    { key: 'later-today', at: laterToday > now ? laterToday : atHour(now, 1, 15) },
    { key: 'tomorrow', at: atHour(now, 1, 8) },
    { key: 'this-weekend', at: atHour(now, daysUntil(now.getDay(), 6), 8) },
    { key: 'next-week', at: atHour(now, daysUntil(now.getDay(), 1), 8) },
    { key: 'someday', at: null },
  ]
}
