#!/usr/bin/env node
/**
 * The same bench page in WebKitGTK, the web view of the desktop application:
 * WebKitGTK's MiniBrowser driven through WebKitWebDriver under Xvfb. It times
 * the same operations as the Chromium run (without the CPU profile, which only
 * Chromium offers), so that a change made for one engine is checked against
 * the other. With --slices it also times a 50,000-summary write per slice size.
 * With --write it replaces the webkit section of bench/offline/REPORT.md.
 *
 *   node bench/offline/webkit.mjs [--write] [--sizes 1000,10000,50000,100000] [--runs 3] [--slices 500,1000,5000]
 */
import { spawn } from 'node:child_process'
import { existsSync } from 'node:fs'
import { createServer } from 'node:net'
import { count, machineLoad, median, ms, parseOptions, replaceReportSection, startBenchPage } from './benchSupport.mjs'

const options = parseOptions(process.argv.slice(2), { sizes: '1000,10000,50000,100000', runs: '3' })
const MINI_BROWSER = [
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  '/usr/libexec/webkit2gtk-4.1/MiniBrowser',
].find((path) => existsSync(path))
if (!MINI_BROWSER) throw new Error('WebKitGTK MiniBrowser not found (Debian package libwebkit2gtk-4.1-0)')

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer()
    probe.once('error', reject)
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address()
      probe.close(() => resolve(port))
    })
  })
}

/** Starts Xvfb on a display it picks itself and resolves with the display name. */
function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  })
  const display = new Promise((resolve, reject) => {
    let text = ''
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk
      if (text.includes('\n')) resolve(`:${text.trim()}`)
    })
    xvfb.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)))
  })
  return { process: xvfb, display }
}

async function waitForDriver(base) {
  for (let attempt = 0; attempt < 50; attempt++) {
    try {
      if ((await fetch(`${base}/status`)).ok) return
    } catch {
      // not listening yet
    }
    await new Promise((done) => setTimeout(done, 100))
  }
  throw new Error('WebKitWebDriver did not start')
}

const children = []
const benchPage = await startBenchPage()
try {
  const xvfb = startXvfb()
  children.push(xvfb.process)
  const display = await xvfb.display
  const port = await freePort()
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore', env: { ...process.env, DISPLAY: display } })
  children.push(driver)
  const base = `http://127.0.0.1:${port}`
  await waitForDriver(base)

  const webdriver = async (method, path, body) => {
    const answer = await fetch(base + path, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body && JSON.stringify(body),
    })
    const { value } = await answer.json()
    if (!answer.ok) throw new Error(`${method} ${path}: ${value?.message ?? answer.status}`)
    return value
  }
  const session = await webdriver('POST', '/session', {
    capabilities: {
      alwaysMatch: { 'webkitgtk:browserOptions': { binary: MINI_BROWSER, args: ['--automation'] } },
    },
  })
  const id = session.sessionId
  const version = session.capabilities?.browserVersion ?? 'unknown'
  try {
    await webdriver('POST', `/session/${id}/timeouts`, { script: 900000 })
    await webdriver('POST', `/session/${id}/url`, { url: benchPage.url })
    const call = (name, ...params) =>
      webdriver('POST', `/session/${id}/execute/async`, {
        script: `const done = arguments[arguments.length - 1];
          window.offlineBench[arguments[0]](...arguments[1]).then(done, (error) => done({ error: String(error) }))`,
        args: [name, params],
      })
    const repeat = async (name, ...params) => {
      const results = []
      for (let i = 0; i < options.runs; i++) results.push(await call(name, ...params))
      return results
    }

    const loadBefore = machineLoad()
    const lines = [
      `WebKitGTK ${version} (MiniBrowser under Xvfb), load average ${loadBefore} before; medians of ${options.runs} runs.`,
      '',
      '| Cached summaries | Bulk write (longest gap) | local answer, first page of 200 | count | whole folder read + sort (previous local answer; longest gap) | refresh, page of 200 reconciled (longest gap) | "full" stream of the whole folder (longest gap) |',
      '|---:|---:|---:|---:|---:|---:|---:|',
    ]
    const mid = (list, field) => ms(median(list.map((entry) => entry[field])))
    for (const size of options.sizes) {
      process.stderr.write(`WebKitGTK: ${count(size)} summaries…\n`)
      const mailbox = `bench-webkit-${size}`
      // One WebDriver call must answer within the client's five minutes: the largest
      // folders are written in parts, and their bulk write is not reported.
      const part = 50_000
      let seed = await call('seed', mailbox, Math.min(size, part))
      if (seed?.error) throw new Error(seed.error)
      for (let from = part; from < size; from += part) {
        const more = await call('seed', mailbox, Math.min(part, size - from), from)
        if (more?.error) throw new Error(more.error)
        seed = null
      }
      const loads = await repeat('loadFolderLocal', mailbox, false)
      const counts = await repeat('countFolder', mailbox)
      const whole = await repeat('wholeFolderAnswer', mailbox)
      const refreshes = await repeat('refreshCycle', mailbox)
      const streams = await repeat('streamWholeFolder', mailbox)
      await call('drop', mailbox)
      const streamGap = Math.max(...streams.map((entry) => entry.longestGapMs))
      process.stderr.write(`${JSON.stringify({ size, seed, loads, counts, whole, refreshes, streams })}\n`)
      lines.push(
        `| ${count(size)} | ${seed ? `${ms(seed.ms)} (${ms(seed.longestGapMs)})` : 'written in parts'} | ${mid(loads, 'ms')} | ${mid(counts, 'ms')} | ${mid(whole, 'ms')} (${mid(whole, 'longestGapMs')}) | ${mid(refreshes, 'ms')} (${mid(refreshes, 'longestGapMs')}) | ${mid(streams, 'ms')} (${ms(streamGap)}) |`,
      )
    }
    if (options.slices.length > 0) {
      lines.push('', 'Bulk write of 50,000 summaries by slice size (one transaction per slice; medians of up to 3 runs):', '')
      lines.push('| Summaries per transaction | Write | Longest gap |', '|---:|---:|---:|')
      for (const slice of options.slices) {
        process.stderr.write(`WebKitGTK: slices of ${count(slice)}…\n`)
        const runs = []
        for (let i = 0; i < Math.min(3, options.runs); i++) runs.push(await call('writeInSlices', `bench-webkit-slices-${slice}`, 50_000, slice))
        lines.push(`| ${count(slice)} | ${mid(runs, 'ms')} | ${mid(runs, 'longestGapMs')} |`)
      }
    }
    lines[0] += ` Load average after: ${machineLoad()}.`
    const table = lines.join('\n')
    console.log(table)
    if (options.write) await replaceReportSection('webkit', table)
  } finally {
    await webdriver('DELETE', `/session/${id}`).catch(() => undefined)
  }
} finally {
  for (const child of children.reverse()) child.kill()
  await benchPage.close()
}
