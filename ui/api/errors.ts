/**
 * The one failure type of every service call. `statusCode` is absent for
 * time-outs, network failures and failures the client detects itself.
 */
export class ApiError extends Error {
  statusCode?: number
  /** The `details` member of the answer's `error` object (callers read its `code`). */
  details?: unknown
  /** The whole answer body; set only by the public confidential-message request. */
  data?: unknown

  constructor(message: string, statusCode?: number, details?: unknown, data?: unknown) {
    super(message)
    this.name = 'ApiError'
    this.statusCode = statusCode
    this.details = details
    this.data = data
    Object.setPrototypeOf(this, new.target.prototype)
  }
}

/** Exported for callers that validate input themselves; the client never raises it. */
export class ValidationError extends ApiError {
  validationErrors: unknown

  constructor(message: string, validationErrors?: unknown) {
    super(message, 400)
    this.name = 'ValidationError'
    this.validationErrors = validationErrors
    Object.setPrototypeOf(this, new.target.prototype)
  }
}
