#!/usr/bin/env node
/**
 * Offline store benchmark in Chromium. Serves the bench page (which imports
 * the real ui/offline modules), fills a mailbox database with each size of
 * cached folder and times the local folder answer, a refresh, the local
 * search and the alternatives to reading through the folder index; reports
 * the page's heap and a CPU profile. With --write it replaces the results
 * section of bench/offline/REPORT.md.
 *
 *   node bench/offline/run.mjs [--write] [--sizes 1000,10000,50000] [--runs 5]
 */
import { mkdtemp, rm } from 'node:fs/promises'
import { createRequire } from 'node:module'
import { cpus, tmpdir } from 'node:os'
import { join } from 'node:path'
import { count, machineLoad, median, mib, ms, parseOptions, replaceReportSection, repoDir, startBenchPage } from './benchSupport.mjs'

const options = parseOptions(process.argv.slice(2), { sizes: '1000,10000,50000', runs: '5' })
const { chromium } = createRequire(join(repoDir, 'e2e', 'package.json'))('playwright-core')

async function heapUsed(cdp) {
  await cdp.send('HeapProfiler.collectGarbage')
  const { metrics } = await cdp.send('Performance.getMetrics')
  return metrics.find((metric) => metric.name === 'JSHeapUsedSize').value
}

/** Self time per function of a CPU profile, largest first. */
function topFunctions(profile, limit) {
  const byId = new Map(profile.nodes.map((node) => [node.id, node]))
  const self = new Map()
  profile.samples.forEach((id, i) => {
    const frame = byId.get(id).callFrame
    const file = frame.url ? frame.url.split('/').pop() : ''
    const key = `${frame.functionName || '(anonymous)'}${file ? ` (${file})` : ''}`
    self.set(key, (self.get(key) ?? 0) + (profile.timeDeltas[i + 1] ?? 0) / 1000)
  })
  const total = [...self.values()].reduce((a, b) => a + b, 0)
  return [...self.entries()]
    .sort((a, b) => b[1] - a[1])
    .slice(0, limit)
    .map(([name, time]) => ({ name, time, share: time / total }))
}

async function measure(page, cdp, size, profileIt) {
  const mailbox = `bench-${size}`
  const call = (name, ...params) => page.evaluate(([n, p]) => window.offlineBench[n](...p), [name, params])
  const repeat = async (name, ...params) => {
    const results = []
    for (let i = 0; i < options.runs; i++) results.push(await call(name, ...params))
    return results
  }

  const seedMs = await call('seed', mailbox, size)
  const heapBase = await heapUsed(cdp)
  const loads = await repeat('loadFolderLocal', mailbox, false)
  const parts = await repeat('breakdown', mailbox)
  const refreshes = await repeat('refreshCycle', mailbox)
  const hits = await repeat('search', mailbox, 'report', false)
  const misses = await repeat('search', mailbox, 'no-such-text', false)

  await call('loadFolderLocal', mailbox, true)
  const heapHeld = await heapUsed(cdp)
  await call('release')

  let profile = null
  if (profileIt) {
    await cdp.send('Profiler.enable')
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 })
    await cdp.send('Profiler.start')
    for (let i = 0; i < 3; i++) await call('loadFolderLocal', mailbox, false)
    profile = topFunctions((await cdp.send('Profiler.stop')).profile, 8)
    await cdp.send('Profiler.disable')
  }
  await call('drop', mailbox)

  const part = (name) => median(parts.map((entry) => entry[name]))
  return {
    size,
    seedMs,
    loadFirstMs: loads[0].ms,
    loadMs: median(loads.map((run) => run.ms)),
    refreshMs: median(refreshes.map((run) => run.ms)),
    hitMs: median(hits.map((run) => run.ms)),
    missMs: median(misses.map((run) => run.ms)),
    getAllMs: part('getAllMs'),
    sortMs: part('sortMs'),
    cursorMs: part('cursorMs'),
    keysOnlyMs: part('keysOnlyMs'),
    wholeStoreMs: part('wholeStoreMs'),
    heapBase,
    heapHeld,
    profile,
  }
}

function render(results, browser, loadBefore) {
  const lines = [
    `Chromium: ${browser} (headless), ${cpus().length} CPU cores shared with other work (load average ${loadBefore} before, ${machineLoad()} after); medians of ${options.runs} runs (the first local answer shown apart).`,
    '',
    '| Cached summaries | Bulk write | `loadFolder` local answer (first / median) | refresh with a page of 200 reconciled | `searchMessages` hit (100 max) / miss | JS heap after GC | heap holding the answer |',
    '|---:|---:|---:|---:|---:|---:|---:|',
  ]
  for (const r of results) {
    const perSummary = ((r.heapHeld - r.heapBase) / r.size).toFixed(0)
    lines.push(
      `| ${count(r.size)} | ${ms(r.seedMs)} | ${ms(r.loadFirstMs)} / ${ms(r.loadMs)} | ${ms(r.refreshMs)} | ${ms(r.hitMs)} / ${ms(r.missMs)} | ${mib(r.heapBase)} | ${mib(r.heapHeld)} (+${perSummary} B per summary) |`,
    )
  }
  lines.push('', 'Parts of the local answer, and the alternatives to one getAll through the "folder" index:', '')
  lines.push('| Cached summaries | getAll through the index | sort newest first | cursor over the index | index keys only | getAll of the whole store |')
  lines.push('|---:|---:|---:|---:|---:|---:|')
  for (const r of results) {
    lines.push(
      `| ${count(r.size)} | ${ms(r.getAllMs)} | ${ms(r.sortMs)} | ${ms(r.cursorMs)} | ${ms(r.keysOnlyMs)} | ${ms(r.wholeStoreMs)} |`,
    )
  }
  const profiled = results.find((r) => r.profile)
  if (profiled) {
    lines.push('', `CPU profile of three local answers at ${count(profiled.size)} summaries (self time on the page's main thread):`, '')
    lines.push('| Function | Self time | Share |', '|---|---:|---:|')
    for (const entry of profiled.profile) {
      lines.push(`| ${entry.name.replace(/\|/g, '\\|')} | ${ms(entry.time)} | ${(entry.share * 100).toFixed(0)} % |`)
    }
  }
  return lines.join('\n')
}

const benchPage = await startBenchPage()
const profileDir = await mkdtemp(join(tmpdir(), 'quorvel-offline-bench-profile-'))
let context
try {
  context = await chromium.launchPersistentContext(profileDir, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  })
  const page = context.pages()[0] ?? (await context.newPage())
  page.on('pageerror', (error) => console.error('page error:', error))
  await page.goto(benchPage.url)
  await page.waitForFunction(() => document.getElementById('status')?.textContent === 'ready')
  const cdp = await context.newCDPSession(page)
  await cdp.send('Performance.enable')
  const { product } = await cdp.send('Browser.getVersion')

  const loadBefore = machineLoad()
  const results = []
  const largest = Math.max(...options.sizes)
  for (const size of options.sizes) {
    process.stderr.write(`Chromium: ${count(size)} summaries…\n`)
    results.push(await measure(page, cdp, size, size === largest))
  }
  const table = render(results, product, loadBefore)
  console.log(table)
  if (options.write) await replaceReportSection('chromium', table)
} finally {
  await context?.close()
  await benchPage.close()
  await rm(profileDir, { recursive: true, force: true })
}
