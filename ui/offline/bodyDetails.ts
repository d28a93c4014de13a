/**
 * What a fetched message brings besides its content and the list summary
 * lacks: the Cc list (Reply all keeps it), the headers and the address that
 * asks for a read receipt. They travel with the body and are stored with it,
 * so a body from the local copy carries them as well as one from the service.
 */
import type { Address, WireRecipients } from '@/api/types'

export interface BodyDetails {
  cc?: WireRecipients
  headers?: Record<string, string>
  dispositionNotificationTo?: string
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/**
 * The well-formed details of a message detail or a stored body. Anything of
 * another shape is left out rather than stored, so a stored body never holds
 * what the mail view would have to guard against again.
 */
export function bodyDetails(source: unknown): BodyDetails {
  if (!isRecord(source)) return {}
  const details: BodyDetails = {}
  const { cc, headers, dispositionNotificationTo } = source
  if (typeof cc === 'string' && cc) details.cc = cc
  else if (Array.isArray(cc)) {
    details.cc = cc.filter((entry): entry is Address | string => typeof entry === 'string' || isRecord(entry))
  }
  if (isRecord(headers)) {
    const kept: Record<string, string> = {}
    for (const [name, value] of Object.entries(headers)) if (typeof value === 'string') kept[name] = value
    details.headers = kept
  }
  if (typeof dispositionNotificationTo === 'string' && dispositionNotificationTo) {
    details.dispositionNotificationTo = dispositionNotificationTo
  }
  return details
}
