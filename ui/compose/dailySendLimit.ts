/**
 * The mailbox's daily send limit as the compose window shows it, from the
 * quota read when the window opens.
 */

export interface SendAllowance {
  /** Null: the mailbox has no limit. */
  limit: number | null
  /** Null: unknown. */
  sent: number | null
}

export type SendLimitNotice =
  | { key: 'sendingDisabled' }
  | { key: 'limitReached' | 'sendsToday'; values: { sent: number; limit: number } }

export function sendAllowanceFrom(quota: { emailsPerDay?: unknown; emailsSentToday?: unknown } | null | undefined): SendAllowance {
  const limit = typeof quota?.emailsPerDay === 'number' ? quota.emailsPerDay : null
  const sent = typeof quota?.emailsSentToday === 'number' ? quota.emailsSentToday : null
  return { limit, sent }
}

/** Share of the day's sends used: 0 while unknown, 1 when sending is disabled. */
export function sendLimitRatio({ limit, sent }: SendAllowance): number {
  if (limit === null || sent === null) return limit === 0 ? 1 : 0
  if (limit === 0) return 1
  return sent / limit
}

export function sendLimitNotice(allowance: SendAllowance): SendLimitNotice | null {
  const { limit, sent } = allowance
  if (limit === 0) return { key: 'sendingDisabled' }
  if (limit === null || sent === null) return null
  const ratio = sendLimitRatio(allowance)
  if (ratio >= 1) return { key: 'limitReached', values: { sent, limit } }
  if (ratio > 0.5) return { key: 'sendsToday', values: { sent, limit } }
  return null
}
