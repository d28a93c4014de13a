#!/usr/bin/env node
/**
 * Offline store benchmark in Chromium. Serves the bench page (which imports
 * the real ui/offline modules), fills a mailbox database with each size of
 * cached folder and times the bulk write, the local answer of the first page,
 * the whole-folder read it replaced, a refresh with a page of 200 reconciled
 * (with its main-thread time from a CPU profile), and the "full" mode stream
 * of the whole folder, each with the longest stretch the page was blocked.
 * With --slices it also times a 50,000-summary write per slice size. With
 * --write it replaces the results section of bench/offline/REPORT.md.
 *
 *   node bench/offline/run.mjs [--write] [--sizes 1000,10000,50000,100000] [--runs 5] [--slices 500,1000,5000]
 */
import { mkdtemp, rm } from 'node:fs/promises'
import { createRequire } from 'node:module'
import { cpus, tmpdir } from 'node:os'
import { join } from 'node:path'
import { count, machineLoad, median, mib, ms, parseOptions, replaceReportSection, repoDir, startBenchPage } from './benchSupport.mjs'

const options = parseOptions(process.argv.slice(2), { sizes: '1000,10000,50000,100000', runs: '5' })
const { chromium } = createRequire(join(repoDir, 'e2e', 'package.json'))('playwright-core')

async function heapUsed(cdp) {
  await cdp.send('HeapProfiler.collectGarbage')
  const { metrics } = await cdp.send('Performance.getMetrics')
  return metrics.find((metric) => metric.name === 'JSHeapUsedSize').value
}

/** Time the page's thread spent on anything but waiting, from a CPU profile. */
function busyTime(profile) {
  const idle = new Set(profile.nodes.filter((node) => node.callFrame.functionName === '(idle)').map((node) => node.id))
  let busy = 0
  profile.samples.forEach((id, i) => {
    if (!idle.has(id)) busy += (profile.timeDeltas[i + 1] ?? 0) / 1000
  })
  return busy
}

async function profiled(cdp, run) {
  await cdp.send('Profiler.enable')
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 })
  await cdp.send('Profiler.start')
  await run()
  const { profile } = await cdp.send('Profiler.stop')
  await cdp.send('Profiler.disable')
  return busyTime(profile)
}

async function measure(page, cdp, size) {
  const mailbox = `bench-${size}`
  const call = (name, ...params) => page.evaluate(([n, p]) => window.offlineBench[n](...p), [name, params])
  const repeat = async (times, name, ...params) => {
    const results = []
    for (let i = 0; i < times; i++) results.push(await call(name, ...params))
    return results
  }
  const few = Math.min(options.runs, 3)

  const seed = await call('seed', mailbox, size)
  const heapBase = await heapUsed(cdp)
  const loads = await repeat(options.runs, 'loadFolderLocal', mailbox, false)
  const counts = await repeat(options.runs, 'countFolder', mailbox)
  const whole = await repeat(few, 'wholeFolderAnswer', mailbox)
  const refreshes = await repeat(options.runs, 'refreshCycle', mailbox)
  const refreshBusy = []
  for (let i = 0; i < few; i++) refreshBusy.push(await profiled(cdp, () => call('refreshCycle', mailbox)))
  const streams = await repeat(few, 'streamWholeFolder', mailbox)

  await call('loadFolderLocal', mailbox, true)
  const heapHeld = await heapUsed(cdp)
  await call('release')
  await call('drop', mailbox)

  const mid = (list, field) => median(list.map((entry) => entry[field]))
  return {
    size,
    seed,
    loadFirstMs: loads[0].ms,
    loadMs: mid(loads, 'ms'),
    countMs: mid(counts, 'ms'),
    wholeMs: mid(whole, 'ms'),
    wholeGapMs: mid(whole, 'longestGapMs'),
    refreshMs: mid(refreshes, 'ms'),
    refreshGapMs: mid(refreshes, 'longestGapMs'),
    refreshBusyMs: median(refreshBusy),
    streamMs: mid(streams, 'ms'),
    streamGapMs: Math.max(...streams.map((entry) => entry.longestGapMs)),
    streamCount: streams[0].count,
    heapBase,
    heapHeld,
  }
}

function render(results, slices, browser, loadBefore) {
  const lines = [
    `Chromium: ${browser} (headless), ${cpus().length} CPU cores shared with other work (load average ${loadBefore} before, ${machineLoad()} after); medians of ${options.runs} runs (3 for the whole-folder read, the stream and the profiled refresh; the first local answer shown apart).`,
    '',
    '| Cached summaries | Bulk write (longest gap) | local answer, first page of 200 (first / median) | count | whole folder read + sort (previous local answer; longest gap) | refresh, page of 200 reconciled (longest gap / busy) | "full" stream of the whole folder (longest gap) | heap holding the first page |',
    '|---:|---:|---:|---:|---:|---:|---:|---:|',
  ]
  for (const r of results) {
    lines.push(
      `| ${count(r.size)} | ${ms(r.seed.ms)} (${ms(r.seed.longestGapMs)}) | ${ms(r.loadFirstMs)} / ${ms(r.loadMs)} | ${ms(r.countMs)} | ${ms(r.wholeMs)} (${ms(r.wholeGapMs)}) | ${ms(r.refreshMs)} (${ms(r.refreshGapMs)} / ${ms(r.refreshBusyMs)}) | ${ms(r.streamMs)} (${ms(r.streamGapMs)}) | +${mib(r.heapHeld - r.heapBase)} |`,
    )
  }
  if (slices.length > 0) {
    lines.push('', `Bulk write of ${count(slices[0].count)} summaries by slice size (one transaction per slice; medians of up to 3 runs):`, '')
    lines.push('| Summaries per transaction | Write | Longest gap |', '|---:|---:|---:|')
    for (const entry of slices) lines.push(`| ${count(entry.slice)} | ${ms(entry.ms)} | ${ms(entry.longestGapMs)} |`)
  }
  return lines.join('\n')
}

/** Times a 50,000-summary write with each slice size. */
async function sliceTrials(page, sizes, total) {
  const call = (name, ...params) => page.evaluate(([n, p]) => window.offlineBench[n](...p), [name, params])
  const trials = []
  for (const slice of sizes) {
    process.stderr.write(`Chromium: slices of ${count(slice)}…\n`)
    const runs = []
    for (let i = 0; i < Math.min(3, options.runs); i++) runs.push(await call('writeInSlices', `bench-slices-${slice}`, total, slice))
    trials.push({
      slice,
      count: total,
      ms: median(runs.map((run) => run.ms)),
      longestGapMs: median(runs.map((run) => run.longestGapMs)),
    })
  }
  return trials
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
  for (const size of options.sizes) {
    process.stderr.write(`Chromium: ${count(size)} summaries…\n`)
    results.push(await measure(page, cdp, size))
  }
  const slices = options.slices.length > 0 ? await sliceTrials(page, options.slices, 50_000) : []
  const table = render(results, slices, product, loadBefore)
  console.log(table)
  if (options.write) await replaceReportSection('chromium', table)
} finally {
  await context?.close()
  await benchPage.close()
  await rm(profileDir, { recursive: true, force: true })
}
