// Starts the local mail service for a test: a free loopback port, a fresh
// data folder, the demo mailboxes with a random password, the test controls,
// and the built interface served from the service's own origin.
import { spawn } from 'node:child_process'
import { randomBytes } from 'node:crypto'
import { existsSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { createServer } from 'node:net'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'

export const repoRoot = fileURLToPath(new URL('../..', import.meta.url))

const READY_TIMEOUT_MS = 20_000
const STOP_TIMEOUT_MS = 5_000
const START_ATTEMPTS = 3

export function buildDir() {
  return process.env.BUILD_DIR || join(repoRoot, 'build')
}

export function serviceBinary() {
  return join(buildDir(), 'service', 'quorvel-mail-service')
}

/** The built interface the service serves; UI_DIST points elsewhere (e.g. a build with test hooks). */
export function interfaceDist() {
  return process.env.UI_DIST || join(repoRoot, 'ui', 'dist')
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer()
    server.unref()
    server.on('error', reject)
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address()
      server.close(() => resolve(port))
    })
  })
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms))

/** Keeps the last lines a process wrote, for the error when it does not come up. */
function tail(stream, lines) {
  let buffer = ''
  stream.setEncoding('utf8')
  stream.on('data', (chunk) => {
    buffer += chunk
    const parts = buffer.split('\n')
    buffer = parts.pop() ?? ''
    lines.push(...parts)
    if (lines.length > 60) lines.splice(0, lines.length - 60)
  })
}

function waitForExit(child, timeoutMs) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve(true)
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(false), timeoutMs)
    child.once('exit', () => {
      clearTimeout(timer)
      resolve(true)
    })
  })
}

async function stopChild(child) {
  if (child.exitCode !== null || child.signalCode !== null) return
  child.kill('SIGTERM')
  if (!(await waitForExit(child, STOP_TIMEOUT_MS))) {
    child.kill('SIGKILL')
    await waitForExit(child, STOP_TIMEOUT_MS)
  }
}

/** Resolves once the service answers HTTP at all; rejects when it exits or never answers. */
async function waitUntilAnswering(child, baseUrl, readyTimeoutMs = READY_TIMEOUT_MS) {
  const deadline = Date.now() + readyTimeoutMs
  while (Date.now() < deadline) {
    if (child.exitCode !== null || child.signalCode !== null) {
      return { ok: false, reason: `exited (${child.exitCode ?? child.signalCode})` }
    }
    try {
      await fetch(`${baseUrl}/`, { signal: AbortSignal.timeout(1000) })
      return { ok: true }
    } catch {
      await sleep(100)
    }
  }
  return { ok: false, reason: `did not answer within ${readyTimeoutMs} ms` }
}

/**
 * Starts the service and returns { baseUrl, password, dataDir, stop }. A large demo seed
 * (`--demo-size`) needs a longer `readyTimeoutMs`: the service answers once it is seeded. The
 * port is chosen free just before the start; should another process take it
 * first, the start is retried on a new port.
 */
export async function startService({ webRoot = interfaceDist(), args = [], readyTimeoutMs = READY_TIMEOUT_MS } = {}) {
  const binary = serviceBinary()
  if (!existsSync(binary)) {
    throw new Error(`The local mail service is not built: ${binary} is missing (set BUILD_DIR to the CMake build folder).`)
  }
  if (!existsSync(join(webRoot, 'index.html'))) {
    throw new Error(`The interface is not built: ${join(webRoot, 'index.html')} is missing (run "npx vite build" in ui/).`)
  }
  const password = randomBytes(12).toString('base64url')
  let lastFailure = ''
  for (let attempt = 1; attempt <= START_ATTEMPTS; attempt++) {
    const dataDir = await mkdtemp(join(tmpdir(), 'quorvel-e2e-service-'))
    const port = await freePort()
    const baseUrl = `http://127.0.0.1:${port}`
    const output = []
    const child = spawn(
      binary,
      [
        '--listen', `127.0.0.1:${port}`,
        '--data', dataDir,
        '--seed-demo',
        '--demo-password', password,
        '--test-controls',
        '--web-root', webRoot,
        ...args,
      ],
      { stdio: ['ignore', 'pipe', 'pipe'] },
    )
    tail(child.stdout, output)
    tail(child.stderr, output)
    const started = await waitUntilAnswering(child, baseUrl, readyTimeoutMs)
    if (started.ok) {
      let stopped = false
      return {
        baseUrl,
        password,
        dataDir,
        async stop() {
          if (stopped) return
          stopped = true
          await stopChild(child)
          await rm(dataDir, { recursive: true, force: true })
        },
      }
    }
    await stopChild(child)
    await rm(dataDir, { recursive: true, force: true })
    lastFailure = `the service ${started.reason}:\n${output.join('\n')}`
  }
  throw new Error(`The local mail service did not start after ${START_ATTEMPTS} attempts; ${lastFailure}`)
}
