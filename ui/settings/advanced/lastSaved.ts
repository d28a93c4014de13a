/** The "Last saved …" line beside the Sieve editor's buttons. */

export interface LastSavedText {
  key:
    | 'advancedView.lastSavedJustNow'
    | 'advancedView.lastSavedSeconds'
    | 'advancedView.lastSavedMinute'
    | 'advancedView.lastSavedMinutes'
    | 'advancedView.lastSavedHour'
    | 'advancedView.lastSavedHours'
  count: number
}

/** How often the line is brought up to date. */
export const LAST_SAVED_REFRESH_MS = 15000

/** Which text tells the time since `savedAt`; null before the first save. */
export function lastSavedText(savedAt: number | null, now: number): LastSavedText | null {
  if (savedAt === null) return null
  const seconds = Math.max(0, Math.floor((now - savedAt) / 1000))
  if (seconds < 5) return { key: 'advancedView.lastSavedJustNow', count: seconds }
  if (seconds < 60) return { key: 'advancedView.lastSavedSeconds', count: seconds }
  const minutes = Math.floor(seconds / 60)
  if (minutes < 60) return { key: minutes === 1 ? 'advancedView.lastSavedMinute' : 'advancedView.lastSavedMinutes', count: minutes }
  const hours = Math.floor(minutes / 60)
  return { key: hours === 1 ? 'advancedView.lastSavedHour' : 'advancedView.lastSavedHours', count: hours }
}
