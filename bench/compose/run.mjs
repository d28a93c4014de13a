#!/usr/bin/env node
/**
 * Compose benchmark in Chromium: the real recipient book's `suggest` over 20,000 entries
 * (several kinds of query, the recipient field's limit of 8) and one write of the compose
 * window stack to local storage with five windows, one of them holding a 2 MB picture.
 *
 *   node bench/compose/run.mjs [--entries 20000] [--runs 200] [--write]
 *
 * With --write the results replace the "Results" section of bench/compose/REPORT.md.
 */
import { createServer } from 'node:http'
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises'
import { createRequire } from 'node:module'
import { cpus, loadavg, tmpdir } from 'node:os'
import { dirname, extname, join, normalize, resolve } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { launchBrowser } from '../../e2e/lib/browser.mjs'

const benchDir = dirname(fileURLToPath(import.meta.url))
const repoDir = resolve(benchDir, '../..')
const uiDir = join(repoDir, 'ui')
const reportPath = join(benchDir, 'REPORT.md')

const argv = process.argv.slice(2)
const option = (name, fallback) => {
  const at = argv.indexOf(`--${name}`)
  return at >= 0 && argv[at + 1] ? argv[at + 1] : fallback
}
const ENTRIES = Number(option('entries', '20000'))
const RUNS = Number(option('runs', '200'))
const WRITE = argv.includes('--write')
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' }
const BUDGETS = { suggest: { stat: 'median', ms: 1 }, stack: { stat: 'median', ms: 16 } }

async function uiModule(name) {
  return import(pathToFileURL(createRequire(join(uiDir, 'package.json')).resolve(name)).href)
}

async function startBenchPage() {
  const { build } = await uiModule('vite')
  const outDir = await mkdtemp(join(tmpdir(), 'quorvel-compose-bench-'))
  await build({
    configFile: false,
    root: benchDir,
    logLevel: 'warn',
    resolve: {
      alias: [
        { find: '@', replacement: uiDir },
        { find: /^vue$/, replacement: join(uiDir, 'node_modules', 'vue') },
      ],
    },
    build: { outDir, emptyOutDir: true, target: 'es2022' },
  })
  const server = createServer(async (request, response) => {
    const path = normalize(new URL(request.url, 'http://localhost').pathname).replace(/^\/+/, '') || 'index.html'
    const file = join(outDir, path)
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
    async stop() {
      await new Promise((done) => server.close(done))
      await rm(outDir, { recursive: true, force: true })
    },
  }
}

function percentile(sorted, share) {
  if (sorted.length === 0) return NaN
  return sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)]
}

function summarise({ name, samples }) {
  const sorted = [...samples].sort((a, b) => a - b)
  const budget = name.startsWith('suggest') ? BUDGETS.suggest : BUDGETS.stack
  const median = percentile(sorted, 0.5)
  return {
    name,
    runs: sorted.length,
    median,
    p95: percentile(sorted, 0.95),
    max: sorted[sorted.length - 1],
    budget: budget.ms,
    within: median < budget.ms,
  }
}

const ms = (value) => value.toFixed(3)

const page = await startBenchPage()
const browser = await launchBrowser()
let rows
let entries
try {
  await browser.page.goto(`${page.url}?entries=${ENTRIES}&runs=${RUNS}`, { waitUntil: 'commit' })
  const result = await browser.page.waitForFunction(() => window.__composeBench, null, { timeout: 120_000 })
  const value = await result.jsonValue()
  entries = value.entries
  rows = value.results.map(summarise)
} finally {
  await browser.close()
  await page.stop()
}

const lines = [
  `- Date: ${new Date().toISOString()}`,
  `- Machine: ${cpus()[0]?.model ?? 'unknown'}, ${cpus().length} logical CPUs, load average ${loadavg().map((l) => l.toFixed(2)).join(' / ')}`,
  `- Recipient book entries: ${entries}; runs per figure: ${RUNS} (stack writes: ${Math.min(RUNS, 60)})`,
  '',
  '| Measurement | Runs | Median ms | p95 ms | Max ms | Budget ms (median) | Within |',
  '| --- | --- | --- | --- | --- | --- | --- |',
  ...rows.map((row) => `| ${row.name} | ${row.runs} | ${ms(row.median)} | ${ms(row.p95)} | ${ms(row.max)} | ${row.budget} | ${row.within ? 'yes' : 'no'} |`),
]
console.log(lines.join('\n'))

if (WRITE) {
  const report = await readFile(reportPath, 'utf8')
  const marker = '## Results (browser)'
  const start = report.indexOf(marker)
  const end = report.indexOf('\n## ', start + marker.length)
  const section = `${marker}\n\n${lines.join('\n')}\n`
  const next = start < 0 ? `${report.trimEnd()}\n\n${section}` : report.slice(0, start) + section + (end < 0 ? '' : report.slice(end))
  await writeFile(reportPath, next)
}
