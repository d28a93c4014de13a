#!/usr/bin/env node
/**
 * Search benchmark.
 *
 * Local: in Chromium, a bench page (bench/search/benchPage.ts, built with
 * Vite into a temporary folder) writes a copy of 50,000 summaries and 10,000
 * bodies the way an older build left it, times building the search index from
 * it (with the longest stretch the page could not paint), the JS heap the
 * index keeps, the time the index adds to writing a refresh's page of 200,
 * and for each query the time from the search running to its rows painted.
 *
 * Service: the local mail service seeded with a 50,000-message demo mailbox
 * (--demo-size) and an empty local copy: the time of each search request.
 *
 * With --write the results replace the generated sections of REPORT.md.
 *
 *   node bench/search/run.mjs [--write] [--size 50000] [--bodies 10000] [--runs 20] [--skip-service]
 */
import { createServer } from 'node:http'
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises'
import { createRequire } from 'node:module'
import { cpus, loadavg, tmpdir } from 'node:os'
import { dirname, extname, join, normalize, resolve } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'

const benchDir = dirname(fileURLToPath(import.meta.url))
const repoDir = resolve(benchDir, '../..')
const reportPath = join(benchDir, 'REPORT.md')

function option(name, fallback) {
  const at = process.argv.indexOf(name)
  return at >= 0 && process.argv[at + 1] ? process.argv[at + 1] : fallback
}
const SIZE = Number(option('--size', '50000'))
const BODIES = Number(option('--bodies', '10000'))
const RUNS = Number(option('--runs', '20'))
const WRITE = process.argv.includes('--write')
const SKIP_SERVICE = process.argv.includes('--skip-service')

export const QUERIES = [
  ['a common word (capped at 100)', 'report'],
  ['a rare phrase', '"aurora borealis"'],
  ['is:unread label:work', 'is:unread label:work'],
  ['from: with a date range', 'from:grace after:2020/01/01 before:2100/01/01'],
  ['a miss', 'xylophone'],
]

const requireFromE2e = createRequire(join(repoDir, 'e2e', 'package.json'))
const { chromium } = requireFromE2e('playwright-core')

const ms = (value) => `${value.toFixed(1)} ms`
const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`
const load = () => loadavg()[0].toFixed(1)

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)]
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' }

async function serveBenchPage() {
  const uiDir = join(repoDir, 'ui')
  const { build } = await import(pathToFileURL(createRequire(join(uiDir, 'package.json')).resolve('vite')).href)
  const outDir = await mkdtemp(join(tmpdir(), 'quorvel-search-bench-'))
  await build({ configFile: false, root: benchDir, logLevel: 'warn', resolve: { alias: { '@': uiDir } }, build: { outDir, emptyOutDir: true, target: 'es2022' } })
  const server = createServer(async (request, response) => {
    const file = join(outDir, normalize(new URL(request.url, 'http://localhost').pathname).replace(/^\/+/, '') || 'index.html')
    try {
      if (!file.startsWith(outDir)) throw new Error('outside the build')
      const body = await readFile(file)
      response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' }).end(body)
    } catch {
      response.writeHead(404).end()
    }
  })
  await new Promise((done) => server.listen(0, '127.0.0.1', done))
  return {
    url: `http://127.0.0.1:${server.address().port}/index.html`,
    async close() {
      await new Promise((done) => server.close(done))
      await rm(outDir, { recursive: true, force: true })
    },
  }
}

async function heapUsed(cdp) {
  await cdp.send('HeapProfiler.collectGarbage')
  const { metrics } = await cdp.send('Performance.getMetrics')
  return metrics.find((metric) => metric.name === 'JSHeapUsedSize').value
}

async function localRun() {
  const benchPage = await serveBenchPage()
  const profileDir = await mkdtemp(join(tmpdir(), 'quorvel-search-bench-profile-'))
  let context
  try {
    context = await chromium.launchPersistentContext(profileDir, {
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-sync'],
    })
    const page = context.pages()[0] ?? (await context.newPage())
    page.on('pageerror', (error) => console.error('page error:', error))
    await page.goto(benchPage.url)
    await page.waitForFunction(() => document.getElementById('status')?.textContent === 'ready')
    const cdp = await context.newCDPSession(page)
    await cdp.send('Performance.enable')
    const { product } = await cdp.send('Browser.getVersion')
    const call = (name, ...params) => page.evaluate(([n, p]) => window.searchBench[n](...p), [name, params])
    const mailbox = 'search-bench'
    const before = load()
    process.stderr.write(`Chromium: writing ${SIZE} summaries and ${BODIES} bodies…\n`)
    await call('seed', mailbox, SIZE, BODIES)
    const heapBefore = await heapUsed(cdp)
    process.stderr.write('Chromium: building the index…\n')
    const build = await call('buildIndex', mailbox)
    const heapIndex = (await heapUsed(cdp)) - heapBefore
    const queries = []
    for (const [label, text] of QUERIES) {
      const runs = []
      for (let i = 0; i < RUNS; i++) runs.push(await call('searchToPaint', mailbox, text))
      queries.push({ label, text, count: runs[0].count, p50: percentile(runs.map((r) => r.paintedMs), 50), p95: percentile(runs.map((r) => r.paintedMs), 95) })
    }
    const reconciles = []
    for (let i = 0; i < 5; i++) reconciles.push(await call('reconcilePage', mailbox))
    await call('drop', mailbox)
    return { product, before, after: load(), build, heapIndex, queries, reconciles }
  } finally {
    await context?.close()
    await benchPage.close()
    await rm(profileDir, { recursive: true, force: true })
  }
}

async function serviceRun() {
  const { startService } = await import(pathToFileURL(join(repoDir, 'e2e', 'lib', 'service.mjs')).href)
  const { signIn, DEMO_ADDRESS } = await import(pathToFileURL(join(repoDir, 'e2e', 'lib', 'mailSession.mjs')).href)
  const webRoot = await mkdtemp(join(tmpdir(), 'quorvel-search-bench-web-'))
  await writeFile(join(webRoot, 'index.html'), '<!doctype html>')
  process.stderr.write(`Service: seeding ${SIZE} messages…\n`)
  const started = Date.now()
  const service = await startService({ webRoot, args: ['--demo-size', String(SIZE)] })
  try {
    // The seed runs before the service answers; sign-in waits for it.
    const session = await signIn(service, DEMO_ADDRESS)
    const seededSeconds = (Date.now() - started) / 1000
    const queries = []
    for (const [label, text] of QUERIES) {
      const times = []
      let count = 0
      for (let i = 0; i < RUNS; i++) {
        const at = performance.now()
        const answer = await fetch(`${service.baseUrl}/api/mail/mailboxes/${session.mailboxId}/search`, {
          method: 'POST',
          headers: { 'content-type': 'application/json', authorization: `Bearer ${session.token}` },
          body: JSON.stringify({ q: text, folder: 'anywhere', limit: 100 }),
        }).then((response) => response.json())
        times.push(performance.now() - at)
        count = answer.data?.messages?.length ?? 0
      }
      queries.push({ label, text, count, p50: percentile(times, 50), p95: percentile(times, 95) })
    }
    return { seededSeconds, queries }
  } finally {
    await service.stop()
    await rm(webRoot, { recursive: true, force: true })
  }
}

function render(local, service) {
  const lines = [
    `Chromium ${local.product} (headless), ${cpus().length} CPU cores shared with other work (load average ${local.before} before, ${local.after} after); ${RUNS} runs per query.`,
    '',
    `Local copy of ${SIZE.toLocaleString('en')} summaries with ${BODIES.toLocaleString('en')} bodies:`,
    '',
    `- index build from a copy without index records: ${ms(local.build.ms)} (longest stretch without a frame ${ms(local.build.longestGapMs)})`,
    `- JS heap the index keeps: ${mib(local.heapIndex)}`,
    `- a page of 200 written by a refresh: ${ms(local.reconciles.map((r) => r.indexedMs).sort((a, b) => a - b)[2])} with the index following it, ${ms(local.reconciles.map((r) => r.bareMs).sort((a, b) => a - b)[2])} for the bare write (medians of 5)`,
    '',
    '| Query | Results | local: search running → rows painted, p50 / p95 |' + (service ? ' service: request → answer, p50 / p95 |' : ''),
    '|---|---:|---:|' + (service ? '---:|' : ''),
  ]
  local.queries.forEach((q, i) => {
    const s = service?.queries[i]
    lines.push(`| ${q.label} (\`${q.text}\`) | ${q.count}${s ? ` / ${s.count}` : ''} | ${ms(q.p50)} / ${ms(q.p95)} |${s ? ` ${ms(s.p50)} / ${ms(s.p95)} |` : ''}`)
  })
  return lines.join('\n')
}

const local = await localRun()
const service = SKIP_SERVICE ? null : await serviceRun()
const table = render(local, service)
console.log(table)
if (WRITE) {
  const report = await readFile(reportPath, 'utf8')
  const start = '<!-- results:start -->'
  const end = '<!-- results:end -->'
  await writeFile(reportPath, `${report.slice(0, report.indexOf(start) + start.length)}\n${table}\n${report.slice(report.indexOf(end))}`)
}
