// Types of service.mjs for the interface's tests that run against the local service.
export interface RunningService {
  baseUrl: string
  password: string
  dataDir: string
  stop(): Promise<void>
}
export function buildDir(): string
export function serviceBinary(): string
export function startService(options?: { webRoot?: string; args?: string[] }): Promise<RunningService>
