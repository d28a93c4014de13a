#!/usr/bin/env node
/**
 * Start-up of the mail view to the first painted Inbox rows, against the local mail service
 * with demo mail, in Chromium (the browser build served by the service) and in the desktop
 * window (the host's automation build under Xvfb through WebKitWebDriver).
 *
 * Each figure is the time from the page's navigation start to the first frame painted after
 * the newest Inbox message's subject appeared in the message list:
 *   - cold: a fresh profile (no local copy, no cached settings);
 *   - warm: the same profile loaded again once the local copy holds the Inbox;
 *   - warm, slow service: as warm, with the service's message list delayed by 3000 ms, which
 *     shows how much of the warm figure depends on the service at all.
 *
 *   node bench/startup/run.mjs [--runs 5] [--write] [--skip-desktop] [--skip-chromium]
 *
 * Needs the service (and for the desktop the host's automation build) in BUILD_DIR (default
 * ./build) and the built interface in ui/dist. With --write the results replace the
 * "Results" section of bench/startup/REPORT.md.
 */
import { readFile, writeFile } from 'node:fs/promises'
import { cpus, loadavg } from 'node:os'
import { join } from 'node:path'
import { launchBrowser } from '../../e2e/lib/browser.mjs'
import { startDesktop } from '../../e2e/lib/desktop.mjs'
import {
  DEMO_ADDRESS,
  addFault,
  autologinPath,
  clearFaults,
  messages,
  messagesRoute,
  signIn,
} from '../../e2e/lib/mailSession.mjs'
import { repoRoot, startService } from '../../e2e/lib/service.mjs'

const args = process.argv.slice(2)
const option = (name, fallback) => {
  const at = args.indexOf(`--${name}`)
  return at === -1 ? fallback : args[at + 1]
}
const runs = Number(option('runs', '5'))
const write = args.includes('--write')
const sleep = (ms) => new Promise((done) => setTimeout(done, ms))
const SLOW_SERVICE_MS = 3000
const ROWS_TIMEOUT_MS = 30_000
/** Long enough for the local copy to take the first page of the Inbox. */
const SETTLE_MS = 3000

/**
 * Installed before the interface runs: notes the time of the first frame painted after the
 * subject shows in the message list (the frame after the next animation frame).
 */
function rowWatch(subject) {
  window.__startupBench = { painted: null }
  const check = () => {
    if (window.__startupBench.painted !== null) return
    const list = document.querySelector('.reading-pane-list')
    if (!list || !list.textContent.includes(subject)) return
    observer.disconnect()
    requestAnimationFrame(() => setTimeout(() => (window.__startupBench.painted = performance.now()), 0))
  }
  const observer = new MutationObserver(check)
  const start = () => {
    observer.observe(document.documentElement, { childList: true, subtree: true, characterData: true })
    check()
  }
  if (document.documentElement) start()
  else document.addEventListener('readystatechange', start, { once: true })
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b)
  const middle = Math.floor(sorted.length / 2)
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}

function summary(values) {
  return {
    median: median(values),
    min: Math.min(...values),
    max: Math.max(...values),
  }
}

async function chromiumFigures(service, session, subject) {
  const figures = { cold: [], warm: [], slow: [] }
  for (let run = 0; run < runs; run++) {
    const browser = await launchBrowser()
    try {
      await browser.context.addInitScript(rowWatch, subject)
      const painted = async () => {
        await browser.page.waitForFunction(() => window.__startupBench?.painted !== null, null, { timeout: ROWS_TIMEOUT_MS })
        return browser.page.evaluate(() => window.__startupBench.painted)
      }
      await browser.page.goto(`${service.baseUrl}${autologinPath(session)}`)
      figures.cold.push(await painted())
      await sleep(SETTLE_MS)
      await browser.page.goto(`${service.baseUrl}/webmail`)
      figures.warm.push(await painted())
      await sleep(SETTLE_MS)
      await addFault(service, { method: 'GET', pathPrefix: messagesRoute(session), delayMs: SLOW_SERVICE_MS })
      try {
        await browser.page.goto(`${service.baseUrl}/webmail`)
        figures.slow.push(await painted())
      } finally {
        await clearFaults(service)
      }
    } finally {
      await browser.close()
    }
  }
  return figures
}

/**
 * The desktop's web view cannot take a script before the page; the watch starts right after
 * the navigation returns, and again should the page have been replaced meanwhile.
 */
async function desktopPainted(desktop, subject) {
  const script = `if (!window.__startupBench) (${rowWatch.toString()})(arguments[0]);
    return window.__startupBench.painted`
  const deadline = Date.now() + ROWS_TIMEOUT_MS
  for (;;) {
    const value = await desktop.session.execute(script, [subject]).catch(() => null)
    if (typeof value === 'number') return value
    if (Date.now() > deadline) throw new Error('no Inbox rows in the desktop window')
    await sleep(20)
  }
}

async function desktopFigures(service, session, subject) {
  const figures = { cold: [], warm: [], slow: [] }
  for (let run = 0; run < runs; run++) {
    const desktop = await startDesktop({ env: { QUORVEL_API_BASE: service.baseUrl } })
    try {
      await desktop.session.setWindowRect({ width: 1280, height: 800 })
      await desktop.session.navigate(`quorvel://localhost${autologinPath(session)}`)
      figures.cold.push(await desktopPainted(desktop, subject))
      await sleep(SETTLE_MS)
      await desktop.session.navigate('quorvel://localhost/webmail')
      figures.warm.push(await desktopPainted(desktop, subject))
      await sleep(SETTLE_MS)
      await addFault(service, { method: 'GET', pathPrefix: messagesRoute(session), delayMs: SLOW_SERVICE_MS })
      try {
        await desktop.session.navigate('quorvel://localhost/webmail')
        figures.slow.push(await desktopPainted(desktop, subject))
      } finally {
        await clearFaults(service)
      }
    } finally {
      await desktop.stop()
    }
  }
  return figures
}

function table(rows) {
  const lines = [
    '| Where | Local copy | Median (ms) | Min (ms) | Max (ms) |',
    '|---|---|---:|---:|---:|',
  ]
  for (const [where, figures] of rows) {
    for (const [label, key] of [
      ['cold', 'cold'],
      ['warm', 'warm'],
      [`warm, service ${SLOW_SERVICE_MS} ms slow`, 'slow'],
    ]) {
      const { median: mid, min, max } = summary(figures[key])
      lines.push(`| ${where} | ${label} | ${mid.toFixed(0)} | ${min.toFixed(0)} | ${max.toFixed(0)} |`)
    }
  }
  return lines.join('\n')
}

async function main() {
  const service = await startService()
  const results = []
  try {
    const session = await signIn(service, DEMO_ADDRESS)
    const { messages: inbox } = await messages(service, session, 'INBOX')
    const subject = (inbox[0]?.subject ?? '').trim()
    if (!subject) throw new Error('the demo Inbox is empty')
    if (!args.includes('--skip-chromium')) results.push(['Chromium', await chromiumFigures(service, session, subject)])
    if (!args.includes('--skip-desktop')) results.push(['Desktop (WebKitGTK)', await desktopFigures(service, session, subject)])
  } finally {
    await service.stop()
  }
  const text = table(results)
  console.log(`Start-up to the first painted Inbox rows, ${runs} runs each (${cpus().length} CPUs: ${cpus()[0]?.model ?? ''})`)
  console.log(text)
  if (write) {
    const path = join(repoRoot, 'bench', 'startup', 'REPORT.md')
    const report = await readFile(path, 'utf8')
    const at = report.indexOf('## Results')
    const load = loadavg()[0].toFixed(1)
    const stamp = `Measured ${new Date().toISOString().slice(0, 10)}, ${runs} runs each, on ${cpus().length} CPUs (${cpus()[0]?.model ?? 'unknown'}), load average ${load} at the end of the run (the machine is shared, so the figures are higher than on an idle one).`
    await writeFile(path, `${report.slice(0, at)}## Results\n\n${stamp}\n\n${text}\n`)
  }
}

main().catch((error) => {
  console.error(error)
  process.exit(1)
})
