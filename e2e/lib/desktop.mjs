// Starts the real desktop host for a test: an X server (Xvfb on a free display unless
// E2E_DISPLAY names one), WebKitWebDriver on a free loopback port, and a WebDriver session
// whose browser is the host's automation build. HOME and the XDG folders point into a fresh
// temporary folder. Every process started here is stopped by stop(), also after a failure.
import { spawn } from 'node:child_process'
import { existsSync } from 'node:fs'
import { mkdir, mkdtemp, readdir, readFile, rm } from 'node:fs/promises'
import { createServer } from 'node:net'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { buildDir } from './service.mjs'

const START_TIMEOUT_MS = 20_000
const COMMAND_TIMEOUT_MS = 30_000
const STOP_TIMEOUT_MS = 5_000
/** The key under which WebDriver answers carry an element reference. */
export const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf'

const sleep = (ms) => new Promise((done) => setTimeout(done, ms))

export function automationBinary() {
  return join(buildDir(), 'host', 'quorvel-mail-automation')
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

function freeDisplay() {
  for (let n = 90; n < 190; n++) {
    if (!existsSync(`/tmp/.X11-unix/X${n}`) && !existsSync(`/tmp/.X${n}-lock`)) return n
  }
  throw new Error('No free X display number between :90 and :189')
}

function keepTail(stream, lines) {
  stream.setEncoding('utf8')
  stream.on('data', (chunk) => {
    lines.push(...chunk.split('\n').filter(Boolean))
    if (lines.length > 80) lines.splice(0, lines.length - 80)
  })
}

function exited(child) {
  return child.exitCode !== null || child.signalCode !== null
}

function waitForExit(child, timeoutMs) {
  if (exited(child)) return Promise.resolve(true)
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(false), timeoutMs)
    child.once('exit', () => {
      clearTimeout(timer)
      resolve(true)
    })
  })
}

/**
 * Spawns a process as the leader of its own process group, so that stopping it also stops what
 * it started (WebKitWebDriver starts the host, the host its web processes).
 */
function spawnGroup(command, args, env) {
  const output = []
  const child = spawn(command, args, { env, detached: true, stdio: ['ignore', 'pipe', 'pipe'] })
  keepTail(child.stdout, output)
  keepTail(child.stderr, output)
  child.output = output
  return child
}

async function stopGroup(child) {
  if (!child || child.pid === undefined) return
  const signal = (sig) => {
    try {
      process.kill(-child.pid, sig)
    } catch {
      // the group is already gone
    }
  }
  signal('SIGTERM')
  if (!(await waitForExit(child, STOP_TIMEOUT_MS))) signal('SIGKILL')
  await waitForExit(child, STOP_TIMEOUT_MS)
  signal('SIGKILL') // children that outlived their leader
}

/** Process ids in the process group `pgid`, from /proc. */
async function groupMembers(pgid) {
  const members = []
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue
    try {
      const stat = await readFile(`/proc/${entry}/stat`, 'utf8')
      // Fields after the parenthesised command name: state, ppid, pgrp, …
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ')
      if (Number(fields[2]) === pgid) members.push(Number(entry))
    } catch {
      // the process ended while we looked
    }
  }
  return members
}

/**
 * Waits until only the group's leader is left: the host and the web engine's processes end on
 * their own once the window closes, and the engine writes web storage to disk as it ends.
 */
async function waitForGroupToDrain(leader) {
  const deadline = Date.now() + STOP_TIMEOUT_MS
  while (Date.now() < deadline) {
    const others = (await groupMembers(leader.pid)).filter((pid) => pid !== leader.pid)
    if (others.length === 0) return
    await sleep(100)
  }
}

async function waitFor(check, what, child) {
  const deadline = Date.now() + START_TIMEOUT_MS
  while (Date.now() < deadline) {
    if (child && exited(child)) {
      throw new Error(`${what}: the process exited (${child.exitCode ?? child.signalCode})\n${child.output.join('\n')}`)
    }
    if (await check()) return
    await sleep(100)
  }
  throw new Error(`${what}: not ready within ${START_TIMEOUT_MS} ms\n${child?.output.join('\n') ?? ''}`)
}

/** A minimal W3C WebDriver client for one session. */
class Session {
  constructor(base, id) {
    this.base = base
    this.id = id
  }

  async command(method, path, body) {
    const response = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(COMMAND_TIMEOUT_MS),
    })
    const reply = await response.json()
    if (!response.ok) {
      const { error, message } = reply.value ?? {}
      throw new Error(`WebDriver ${method} ${path}: ${error ?? response.status}: ${message ?? ''}`)
    }
    return reply.value
  }

  navigate(url) {
    return this.command('POST', '/url', { url })
  }
  title() {
    return this.command('GET', '/title')
  }
  windowRect() {
    return this.command('GET', '/window/rect')
  }
  setWindowRect(rect) {
    return this.command('POST', '/window/rect', rect)
  }
  execute(script, args = []) {
    return this.command('POST', '/execute/sync', { script, args })
  }
  executeAsync(script, args = []) {
    return this.command('POST', '/execute/async', { script, args })
  }
  /** The PNG of the page as a Buffer. */
  async screenshot() {
    return Buffer.from(await this.command('GET', '/screenshot'), 'base64')
  }

  /**
   * Calls a host operation through the page's bridge; resolves { ok, value } or { ok: false, error }.
   * The promise's rejection text is what the interface would see.
   */
  invokeHost(service, operation, args = {}) {
    return this.executeAsync(
      `const [service, operation, args, done] = arguments;
       const host = window.__QUORVEL_HOST__;
       if (!host) { done({ ok: false, error: 'no bridge in this page' }); return; }
       host.invoke(service, operation, args).then(
         (value) => done({ ok: true, value }),
         (error) => done({ ok: false, error: String(error && error.message ? error.message : error) }))`,
      [service, operation, args],
    )
  }

  /**
   * Polls a script in the page until it returns something truthy and returns that value.
   * A failing call counts as "not yet": the page may be between two loads.
   */
  async waitFor(script, { args = [], what = script, timeoutMs = START_TIMEOUT_MS } = {}) {
    const deadline = Date.now() + timeoutMs
    let last
    for (;;) {
      last = await this.execute(script, args).catch(() => undefined)
      if (last) return last
      if (Date.now() > deadline) {
        throw new Error(`${what} did not happen within ${timeoutMs} ms (last value ${JSON.stringify(last)})`)
      }
      await sleep(100)
    }
  }

  /** Types into the first element matching the selector with the engine's own key input. */
  async typeInto(selector, text) {
    const found = await this.command('POST', '/element', { using: 'css selector', value: selector })
    await this.command('POST', `/element/${found[ELEMENT]}/value`, { text })
  }

  /** Waits until the page has loaded and holds the element. */
  async waitForElement(selector) {
    const deadline = Date.now() + START_TIMEOUT_MS
    while (Date.now() < deadline) {
      const found = await this.execute(
        'return document.readyState === "complete" && document.querySelector(arguments[0]) !== null',
        [selector],
      )
      if (found) return
      await sleep(100)
    }
    throw new Error(`${selector} did not appear within ${START_TIMEOUT_MS} ms`)
  }
}

/** A PNG of the whole X screen (xwd piped into ImageMagick's convert). */
export function captureScreen(display) {
  return new Promise((resolve, reject) => {
    const xwd = spawn('xwd', ['-root', '-silent', '-display', display], { stdio: ['ignore', 'pipe', 'pipe'] })
    const convert = spawn('convert', ['xwd:-', 'png:-'], { stdio: ['pipe', 'pipe', 'pipe'] })
    xwd.stdout.pipe(convert.stdin)
    const chunks = []
    const errors = []
    convert.stdout.on('data', (chunk) => chunks.push(chunk))
    convert.stderr.on('data', (chunk) => errors.push(chunk))
    xwd.stderr.on('data', (chunk) => errors.push(chunk))
    xwd.on('error', reject)
    convert.on('error', reject)
    convert.on('close', (code) => {
      if (code === 0) resolve(Buffer.concat(chunks))
      else reject(new Error(`screen capture failed (${code}): ${Buffer.concat(errors).toString()}`))
    })
  })
}

/**
 * Starts the desktop host; returns { session, home, display, stop }. `env` adds variables for
 * the host (e.g. QUORVEL_API_BASE); `home` reuses a home folder from an earlier start.
 */
export async function startDesktop({ env = {}, home: givenHome } = {}) {
  const binary = automationBinary()
  if (!existsSync(binary)) {
    throw new Error(`The desktop host is not built: ${binary} is missing (set BUILD_DIR to the CMake build folder).`)
  }
  // A given home is the caller's to remove (to start the host again on the same data).
  const home = givenHome ?? (await mkdtemp(join(tmpdir(), 'quorvel-e2e-desktop-')))
  const started = { xvfb: null, driver: null, session: null }

  const stop = async () => {
    if (started.session) {
      // Closing the session closes the host's window, which ends the host.
      await fetch(`${started.session.base}/session/${started.session.id}`, {
        method: 'DELETE',
        signal: AbortSignal.timeout(STOP_TIMEOUT_MS),
      }).catch(() => {})
      started.session = null
      await waitForGroupToDrain(started.driver)
    }
    await stopGroup(started.driver)
    await stopGroup(started.xvfb)
    if (!givenHome) await rm(home, { recursive: true, force: true })
  }

  try {
    for (const dir of ['Documents', '.local/share', '.cache', '.config', 'runtime']) {
      await mkdir(join(home, dir), { recursive: true, mode: 0o700 })
    }
    let display = process.env.E2E_DISPLAY
    if (!display) {
      const number = freeDisplay()
      display = `:${number}`
      started.xvfb = spawnGroup('Xvfb', [display, '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], process.env)
      await waitFor(async () => existsSync(`/tmp/.X11-unix/X${number}`), 'Xvfb', started.xvfb)
    }

    const hostEnv = {
      PATH: process.env.PATH,
      LANG: 'C.UTF-8',
      DISPLAY: display,
      HOME: home,
      XDG_DATA_HOME: join(home, '.local/share'),
      XDG_CACHE_HOME: join(home, '.cache'),
      XDG_CONFIG_HOME: join(home, '.config'),
      XDG_RUNTIME_DIR: join(home, 'runtime'),
      ...env,
    }
    const port = await freePort()
    started.driver = spawnGroup('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], hostEnv)
    const base = `http://127.0.0.1:${port}`
    await waitFor(
      async () => {
        try {
          const status = await fetch(`${base}/status`, { signal: AbortSignal.timeout(1000) })
          return status.ok
        } catch {
          return false
        }
      },
      'WebKitWebDriver',
      started.driver,
    )

    const response = await fetch(`${base}/session`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation'] } } },
      }),
      signal: AbortSignal.timeout(START_TIMEOUT_MS),
    })
    const created = await response.json()
    if (!response.ok) {
      throw new Error(`No WebDriver session: ${JSON.stringify(created.value)}\n${started.driver.output.join('\n')}`)
    }
    started.session = new Session(base, created.value.sessionId)
    return { session: started.session, home, display, stop, output: started.driver.output }
  } catch (error) {
    await stop()
    throw error
  }
}
