/** The subject an answer starts with: one earlier marker taken off, the mode's own put on. */
import type { ReplyMode } from './replyTypes'

const ONE_PREFIX = /^(?:re|fwd|fw):\s*/i

export function defaultReplySubject(subject: string | undefined, mode: ReplyMode): string {
  const rest = (subject ?? '').trim().replace(ONE_PREFIX, '').trim()
  return `${mode === 'forward' ? 'Fwd: ' : 'Re: '}${rest}`
}

/** What is sent: the typed subject, or the default when nothing was typed. */
export function sentSubject(typed: string, fallback: string): string {
  return typed.trim() || fallback
}
