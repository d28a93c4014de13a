import { ApiError } from './errors'
import type { ApiEnvelope, ConfirmationResult } from './types'

/**
 * How an operation reads the service's envelope: which answers count as a
 * refusal and which text the refusal is reported with. Transport failures
 * never get here; they arrive as `ApiError` from the HTTP client.
 */

export interface FailureRule {
  /** Text of the operation's failure. */
  failure: string
  /** Prefer the service's own explanation (the envelope's `message`). */
  preferServiceMessage?: boolean
}

export function failWith(envelope: ApiEnvelope, rule: FailureRule): never {
  const serviceMessage = typeof envelope.message === 'string' ? envelope.message : ''
  throw new ApiError(rule.preferServiceMessage && serviceMessage ? serviceMessage : rule.failure)
}

/** Data counts as missing when it is absent, null, false, 0 or "" ([] and {} are present). */
export function hasData(envelope: ApiEnvelope): boolean {
  return Boolean(envelope.data)
}

export function expectData<T>(envelope: ApiEnvelope<T>, rule: FailureRule): T {
  if (envelope.success !== true || !hasData(envelope)) failWith(envelope, rule)
  return envelope.data as T
}

export function expectSuccess(envelope: ApiEnvelope, rule: FailureRule): void {
  if (envelope.success !== true) failWith(envelope, rule)
}

export function confirmation(envelope: ApiEnvelope, defaultMessage: string, rule: FailureRule): ConfirmationResult {
  expectSuccess(envelope, rule)
  const message = typeof envelope.message === 'string' && envelope.message ? envelope.message : defaultMessage
  return { message }
}

/** `data` when present, else an empty record; only `success` decides. */
export function dataOrEmpty<T extends object>(envelope: ApiEnvelope<T>, rule: FailureRule): T | Record<string, never> {
  expectSuccess(envelope, rule)
  return hasData(envelope) ? (envelope.data as T) : {}
}

export function record(value: unknown): Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {}
}

export function fail(message: string): FailureRule {
  return { failure: message }
}

export function failOrService(message: string): FailureRule {
  return { failure: message, preferServiceMessage: true }
}
