// Start-up of the desktop host to its first painted frame, under Xvfb.
//
//   node bench/host/startup.mjs [runs]      (BUILD_DIR defaults to ./build)
//
// Each run starts the release executable with a fresh home folder (cold web data) and
// QUORVEL_STARTUP_TIMING=1, waits for the "[startup] first-paint-ms" line and stops it. Printed:
// launch to first paint (measured from before spawn), main() to load finished and to first paint.
import { spawn } from 'node:child_process'
import { existsSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'

const runs = Number(process.argv[2] ?? 5)
const buildDir = resolve(process.env.BUILD_DIR ?? 'build')
const binary = join(buildDir, 'host', 'quorvel-mail')
if (!existsSync(binary)) {
  console.error(`${binary} is missing; build the host first`)
  process.exit(1)
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms))

function freeDisplay() {
  for (let n = 190; n < 290; n++) {
    if (!existsSync(`/tmp/.X11-unix/X${n}`) && !existsSync(`/tmp/.X${n}-lock`)) return n
  }
  throw new Error('no free X display')
}

function stop(child) {
  return new Promise((done) => {
    if (child.exitCode !== null || child.signalCode !== null) return done()
    child.once('exit', done)
    try {
      process.kill(-child.pid, 'SIGTERM')
    } catch {
      done()
    }
  })
}

async function oneRun(display) {
  const home = await mkdtemp(join(tmpdir(), 'quorvel-bench-startup-'))
  const env = {
    PATH: process.env.PATH,
    DISPLAY: display,
    HOME: home,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'),
    QUORVEL_STARTUP_TIMING: '1',
  }
  const launched = Date.now()
  const child = spawn(binary, [], { env, detached: true, stdio: ['ignore', 'ignore', 'pipe'] })
  try {
    return await new Promise((done, fail) => {
      let text = ''
      let loadMs = NaN
      const timer = setTimeout(() => fail(new Error(`no first paint within 30 s:\n${text}`)), 30_000)
      child.stderr.setEncoding('utf8')
      child.stderr.on('data', (chunk) => {
        text += chunk
        const load = /\[startup\] load-finished-ms ([\d.]+)/.exec(text)
        if (load) loadMs = Number(load[1])
        const paint = /\[startup\] first-paint-ms ([\d.]+) epoch-ms (\d+)/.exec(text)
        if (paint) {
          clearTimeout(timer)
          done({ launchToPaint: Number(paint[2]) - launched, mainToLoad: loadMs, mainToPaint: Number(paint[1]) })
        }
      })
      child.once('exit', (code) => fail(new Error(`host exited (${code}):\n${text}`)))
    })
  } finally {
    await stop(child)
    await rm(home, { recursive: true, force: true })
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.floor(sorted.length / 2)]
}

const number = freeDisplay()
const xvfb = spawn('Xvfb', [`:${number}`, '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
  detached: true,
  stdio: 'ignore',
})
try {
  while (!existsSync(`/tmp/.X11-unix/X${number}`)) await sleep(50)
  const results = []
  for (let i = 0; i < runs; i++) {
    const result = await oneRun(`:${number}`)
    results.push(result)
    console.log(`run ${i + 1}: launch→first paint ${result.launchToPaint} ms (main→load ${result.mainToLoad} ms, main→paint ${result.mainToPaint} ms)`)
  }
  for (const key of ['launchToPaint', 'mainToLoad', 'mainToPaint']) {
    const values = results.map((r) => r[key])
    console.log(`${key}: median ${median(values)} ms, min ${Math.min(...values)} ms, max ${Math.max(...values)} ms`)
  }
} finally {
  await stop(xvfb)
}
