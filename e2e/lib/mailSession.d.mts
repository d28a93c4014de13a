// Types of mailSession.mjs for the interface's tests that run against the local service.
import type { RunningService } from './service.mjs'

export interface ServiceSession {
  token: string
  email: string
  name: string
  mailboxId: string
  domainId: string
}
export const DEMO_ADDRESS: string
export function serviceRequest(
  service: RunningService,
  method: string,
  path: string,
  options?: { token?: string; body?: unknown },
): Promise<unknown>
export function signIn(service: RunningService, email: string): Promise<ServiceSession>
export function folders(
  service: RunningService,
  session: ServiceSession,
): Promise<{ folders: Array<{ name: string; path?: string }> }>
export function messages(
  service: RunningService,
  session: ServiceSession,
  folder: string,
  perPage?: number,
): Promise<{ messages?: Array<Record<string, unknown>> }>
export function deliverRaw(service: RunningService, message: { to: string; raw: string; folder?: string }): Promise<unknown>
