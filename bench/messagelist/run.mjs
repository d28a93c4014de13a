#!/usr/bin/env node
/**
 * Message list benchmark in Chromium: the real MailMessageList in the desktop's table mode
 * with generated conversations (20,000 by default) in the infinite list of the desktop's
 * "full" offline mode. It measures
 *   - the time from mounting the list to the first painted rows;
 *   - frames while scrolling programmatically, first while the infinite list grows a page
 *     at a time up to every conversation, then through the complete list: the time between
 *     frames and each frame's main-thread work (from its scroll event to after its paint),
 *     with p50, p95, max and the share of frames whose work exceeds 16 ms;
 *   - select-all of every conversation and a shift-click range across the whole list, from
 *     the click to the painted result.
 *
 *   node bench/messagelist/run.mjs [--rows 20000] [--runs 3] [--write] [--profile growing|full]
 *
 * With --profile the page is built unminified and the functions taking the most time in that
 * scrolling phase are printed as well.
 *
 * With --write the results replace the "Results" section of bench/messagelist/REPORT.md.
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
const ROWS = Number(option('rows', '20000'))
const RUNS = Number(option('runs', '3'))
const WRITE = argv.includes('--write')
/** "growing" or "full": the scrolling phase to take a CPU profile of. */
const PROFILE = option('profile', '')
const FRAME_BUDGET_MS = 16

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' }

async function uiModule(name) {
  return import(pathToFileURL(createRequire(join(uiDir, 'package.json')).resolve(name)).href)
}

/** Builds the bench page with the interface's own Vite and plugins, and serves it on loopback. */
async function startBenchPage() {
  const { build } = await uiModule('vite')
  const { default: vue } = await uiModule('@vitejs/plugin-vue')
  const { default: tailwindcss } = await uiModule('@tailwindcss/vite')
  const outDir = await mkdtemp(join(tmpdir(), 'quorvel-messagelist-bench-'))
  await build({
    configFile: false,
    root: benchDir,
    logLevel: 'warn',
    plugins: [vue(), tailwindcss()],
    // The page's own files import Vue; it comes from the interface's packages like everything else.
    resolve: {
      alias: [
        { find: '@', replacement: uiDir },
        { find: /^vue$/, replacement: join(uiDir, 'node_modules', 'vue') },
      ],
    },
    build: { outDir, emptyOutDir: true, target: 'es2022', minify: !PROFILE },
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
    async close() {
      await new Promise((done) => server.close(done))
      await rm(outDir, { recursive: true, force: true })
    },
  }
}

function percentile(values, p) {
  if (values.length === 0) return NaN
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)]
}
const median = (values) => percentile(values, 50)
const ms = (value) => `${value.toFixed(1)} ms`
const pct = (value) => `${(value * 100).toFixed(1)} %`

function frameStats(run) {
  const over = run.work.filter((value) => value > FRAME_BUDGET_MS).length
  return {
    frames: run.work.length,
    deltaP50: percentile(run.deltas, 50),
    deltaP95: percentile(run.deltas, 95),
    deltaMax: Math.max(...run.deltas),
    workP50: percentile(run.work, 50),
    workP95: percentile(run.work, 95),
    workMax: Math.max(...run.work),
    overBudget: over / Math.max(1, run.work.length),
    shownRows: run.shownRows,
    distance: run.distance,
  }
}

/** Self time per function of a CPU profile, largest first. */
function topFunctions(profile, limit) {
  const byId = new Map(profile.nodes.map((node) => [node.id, node]))
  const self = new Map()
  profile.samples.forEach((id, i) => {
    const frame = byId.get(id).callFrame
    const file = frame.url ? frame.url.split('/').pop() : ''
    const key = `${frame.functionName || '(anonymous)'}${file ? ` (${file}:${frame.lineNumber})` : ''}`
    self.set(key, (self.get(key) ?? 0) + (profile.timeDeltas[i + 1] ?? 0) / 1000)
  })
  const total = [...self.values()].reduce((a, b) => a + b, 0)
  return [...self.entries()]
    .sort((a, b) => b[1] - a[1])
    .slice(0, limit)
    .map(([name, time]) => `${(time / total * 100).toFixed(1).padStart(5)} %  ${time.toFixed(0).padStart(6)} ms  ${name}`)
}

async function measure(page) {
  const call = (name, ...params) => page.evaluate(([n, p]) => window.messageListBench[n](...p), [name, params])
  const mounted = await call('mount', ROWS)
  let cdp = null
  if (PROFILE === 'growing' || PROFILE === 'full') {
    cdp = await page.context().newCDPSession(page)
    await cdp.send('Profiler.enable')
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 })
  }
  const profiled = async (phase, run) => {
    if (!cdp || PROFILE !== phase) return run()
    await cdp.send('Profiler.start')
    const result = await run()
    const { profile } = await cdp.send('Profiler.stop')
    console.log(`Busiest functions while scrolling (${phase}), self time:`)
    console.log(topFunctions(profile, 25).join('\n'))
    return result
  }
  const growing = frameStats(await profiled('growing', () => call('scrollGrowing', ROWS, 1600, 6000)))
  const full = frameStats(await profiled('full', () => call('scrollFull', 400, 900)))
  const selectAll = []
  const shiftRange = []
  for (let i = 0; i < RUNS; i++) {
    selectAll.push(await call('selectAll'))
    shiftRange.push(await call('shiftRange', 10, ROWS - 10))
  }
  return { mounted, growing, full, selectAll, shiftRange }
}

function frameTable(label, stats) {
  return `| ${label} | ${stats.frames} | ${ms(stats.deltaP50)} / ${ms(stats.deltaP95)} / ${ms(stats.deltaMax)} | ${ms(stats.workP50)} / ${ms(stats.workP95)} / ${ms(stats.workMax)} | ${pct(stats.overBudget)} |`
}

function report(result, browserVersion) {
  const { mounted, growing, full, selectAll, shiftRange } = result
  const lines = [
    `Run ${new Date().toISOString().slice(0, 16).replace('T', ' ')} UTC, ${browserVersion}, ${cpus().length} CPUs (load ${loadavg()
      .map((value) => value.toFixed(2))
      .join(', ')}), ${ROWS.toLocaleString('en-US')} conversations, table mode, infinite list.`,
    '',
    `- Mount to first painted rows: ${ms(mounted.firstRowsMs)} (${mounted.renderedRows} rows in the DOM).`,
    '',
    '| Scrolling | Frames | Frame interval p50 / p95 / max | Frame work p50 / p95 / max | Work over 16 ms |',
    '|---|---|---|---|---|',
    frameTable(`growing to all rows (1600 px per frame; ${growing.shownRows.toLocaleString('en-US')} rows at the end)`, growing),
    frameTable(`through the full list (400 px per frame, ${Math.round(full.distance).toLocaleString('en-US')} px)`, full),
    '',
    '| Selection (click to painted result) | Median | Runs | Selected |',
    '|---|---|---|---|',
    `| select all (select-all box) | ${ms(median(selectAll.map((entry) => entry.ms)))} | ${selectAll.map((entry) => ms(entry.ms)).join(', ')} | ${selectAll[0].selected.toLocaleString('en-US')} |`,
    `| shift-click range, row 10 to row ${(ROWS - 10).toLocaleString('en-US')} | ${ms(median(shiftRange.map((entry) => entry.ms)))} | ${shiftRange.map((entry) => ms(entry.ms)).join(', ')} | ${shiftRange[0].selected.toLocaleString('en-US')} |`,
  ]
  return lines.join('\n')
}

async function writeReport(results) {
  let text = await readFile(reportPath, 'utf8').catch(() => '# Message list benchmark\n\n## Results\n')
  const marker = '## Results'
  const at = text.indexOf(marker)
  text = `${at >= 0 ? text.slice(0, at) : `${text.trimEnd()}\n\n`}${marker}\n\n${results}\n`
  await writeFile(reportPath, text)
}

const bench = await startBenchPage()
const browser = await launchBrowser({ viewport: { width: 1400, height: 900 } })
try {
  const { page } = browser
  await page.goto(bench.url)
  await page.waitForFunction(() => document.title === 'ready', null, { timeout: 30_000 })
  const result = await measure(page)
  if (browser.pageErrors.length > 0) throw browser.pageErrors[0]
  const text = report(result, `Chromium ${browser.context.browser()?.version() ?? ''}`.trim())
  console.log(text)
  if (WRITE) {
    await writeReport(text)
    console.log(`\nwritten to ${reportPath}`)
  }
} finally {
  await browser.close()
  await bench.close()
}
