#!/usr/bin/env node
/**
 * Address autocomplete of the local mail service on a large demo mailbox: the service seeds
 * the demo mailboxes with --demo-size messages each (50,000 by default), then each query is
 * asked --repeat times (after two warm-up runs), one after another, timed in the client from
 * sending to the parsed answer.
 *
 *   node bench/compose/service.mjs [--size 50000] [--repeat 40] [--write]
 *
 * BUILD_DIR names the CMake build folder (default: build/ of the checkout).
 */
import { spawn } from 'node:child_process'
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises'
import { createServer } from 'node:net'
import { cpus, loadavg, tmpdir } from 'node:os'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'

const benchDir = dirname(fileURLToPath(import.meta.url))
const repoDir = resolve(benchDir, '../..')
const reportPath = join(benchDir, 'REPORT.md')
const BUDGET_P95_MS = 20
const PASSWORD = 'bench'
const QUERIES = ['a', 'le', 'lena', 'example', 'demo2', '%_', 'zzzz-nobody']

const argv = process.argv.slice(2)
const option = (name, fallback) => {
  const at = argv.indexOf(`--${name}`)
  return at >= 0 && argv[at + 1] ? Number(argv[at + 1]) : fallback
}
const SIZE = option('size', 50000)
const REPEAT = option('repeat', 40)
const WRITE = argv.includes('--write')
const binary = join(process.env.BUILD_DIR ?? join(repoDir, 'build'), 'service', 'quorvel-mail-service')

const freePort = () =>
  new Promise((done, fail) => {
    const server = createServer()
    server.once('error', fail)
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address()
      server.close(() => done(port))
    })
  })
const sleep = (ms) => new Promise((done) => setTimeout(done, ms))

const dataDir = await mkdtemp(join(tmpdir(), 'quorvel-compose-service-bench-'))
const port = await freePort()
const base = `http://127.0.0.1:${port}`
const child = spawn(binary, ['--listen', `127.0.0.1:${port}`, '--data', dataDir, '--seed-demo', '--demo-password', PASSWORD, '--demo-size', String(SIZE)], {
  stdio: 'ignore',
})

async function json(method, path, { token, body } = {}) {
  const response = await fetch(base + path, {
    method,
    headers: { Accept: 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}), ...(body ? { 'Content-Type': 'application/json' } : {}) },
    body: body ? JSON.stringify(body) : undefined,
  })
  return { status: response.status, json: await response.json().catch(() => null) }
}

async function signIn() {
  const deadline = Date.now() + 1800_000
  while (Date.now() < deadline) {
    try {
      const answer = await json('POST', '/api/mail/auth/login', { body: { email: 'demo@quorvel.test', password: PASSWORD } })
      if (answer.status === 200 && answer.json?.data?.token) return answer.json.data
    } catch {
      // Still seeding or starting.
    }
    await sleep(500)
  }
  throw new Error('the service did not accept the demo sign-in in time')
}

const percentile = (sorted, share) => sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)]

let rows = []
try {
  const { token, mailbox } = await signIn()
  for (const query of QUERIES) {
    const path = `/api/mail/mailboxes/${encodeURIComponent(mailbox._id)}/contacts/autocomplete?q=${encodeURIComponent(query)}&limit=8`
    let found = 0
    for (let i = 0; i < 2; i++) await json('GET', path, { token })
    const samples = []
    for (let i = 0; i < REPEAT; i++) {
      const start = performance.now()
      const answer = await json('GET', path, { token })
      samples.push(performance.now() - start)
      if (answer.status !== 200) throw new Error(`autocomplete "${query}" answered ${answer.status}`)
      found = answer.json.data.contacts.length
    }
    samples.sort((a, b) => a - b)
    rows.push({ query, found, median: percentile(samples, 0.5), p95: percentile(samples, 0.95), max: samples[samples.length - 1] })
  }
} finally {
  child.kill('SIGTERM')
  await sleep(500)
  await rm(dataDir, { recursive: true, force: true })
}

const lines = [
  `- Date: ${new Date().toISOString()}`,
  `- Machine: ${cpus()[0]?.model ?? 'unknown'}, ${cpus().length} logical CPUs, load average ${loadavg().map((l) => l.toFixed(2)).join(' / ')}`,
  `- Demo mailbox size: ${SIZE} messages; ${REPEAT} timed runs per query, limit 8`,
  '',
  '| Query | Suggestions | Median ms | p95 ms | Max ms | Budget ms (p95) | Within |',
  '| --- | --- | --- | --- | --- | --- | --- |',
  ...rows.map((r) => `| "${r.query}" | ${r.found} | ${r.median.toFixed(1)} | ${r.p95.toFixed(1)} | ${r.max.toFixed(1)} | ${BUDGET_P95_MS} | ${r.p95 < BUDGET_P95_MS ? 'yes' : 'no'} |`),
]
console.log(lines.join('\n'))

if (WRITE) {
  const report = await readFile(reportPath, 'utf8')
  const marker = '## Results (service)'
  const start = report.indexOf(marker)
  const end = report.indexOf('\n## ', start + marker.length)
  const section = `${marker}\n\n${lines.join('\n')}\n`
  await writeFile(reportPath, start < 0 ? `${report.trimEnd()}\n\n${section}` : report.slice(0, start) + section + (end < 0 ? '' : report.slice(end)))
}
