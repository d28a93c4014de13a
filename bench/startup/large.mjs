#!/usr/bin/env node
/**
 * A large mailbox in the desktop window (the host's automation build under Xvfb through
 * WebKitWebDriver), against the local mail service seeded at a large demo size. For each
 * size of local copy (the Inbox's newest N messages written into it through the interface's
 * test hook) it times:
 *   - warm start: navigation to the first frame painted with the newest Inbox row, with the
 *     service answering normally and with its message list delayed by 3000 ms;
 *   - folder switch: a fresh page on Sent, then a click on the Inbox in the account tree to
 *     the first frame painted with the newest Inbox row, while the service's message list is
 *     delayed (so the rows come from the local copy; the Inbox is not in the view's memory).
 *
 *   node bench/startup/large.mjs [--runs 3] [--sizes 1000,50000] [--demo-size 130000] [--write]
 *
 * With --write the table replaces the "Large mailbox" section of bench/startup/REPORT.md.
 */
import { readFile, writeFile } from 'node:fs/promises'
import { cpus, loadavg } from 'node:os'
import { join } from 'node:path'
import { startDesktop } from '../../e2e/lib/desktop.mjs'
import { allMessages, fillLocalCopy } from '../../e2e/lib/localCopy.mjs'
import { DEMO_ADDRESS, addFault, autologinPath, clearFaults, messagesRoute, signIn } from '../../e2e/lib/mailSession.mjs'
import { repoRoot, startService } from '../../e2e/lib/service.mjs'

const args = process.argv.slice(2)
const option = (name, fallback) => {
  const at = args.indexOf(`--${name}`)
  return at === -1 ? fallback : args[at + 1]
}
const runs = Number(option('runs', '3'))
const sizes = option('sizes', '1000,50000').split(',').map(Number)
const demoSize = Number(option('demo-size', '130000'))
const write = args.includes('--write')
const APP = 'quorvel://localhost'
const SLOW_SERVICE_MS = 3000
const SETTLE_MS = 3000
const TIMEOUT_MS = 60_000
const sleep = (ms) => new Promise((done) => setTimeout(done, ms))

/** Notes the first frame painted after `subject` shows in the message list (as bench/startup/run.mjs). */
function rowWatch(subject) {
  window.__largeBench = { painted: null, clicked: null }
  const check = () => {
    if (window.__largeBench.painted !== null) return
    const list = document.querySelector('.reading-pane-list')
    if (!list || !list.textContent.includes(subject)) return
    observer.disconnect()
    requestAnimationFrame(() => setTimeout(() => (window.__largeBench.painted = performance.now()), 0))
  }
  const observer = new MutationObserver(check)
  observer.observe(document.documentElement, { childList: true, subtree: true, characterData: true })
  check()
}

async function painted(desktop, subject) {
  const script = `if (!window.__largeBench) (${rowWatch.toString()})(arguments[0]);
    return window.__largeBench.painted`
  const deadline = Date.now() + TIMEOUT_MS
  for (;;) {
    const value = await desktop.session.execute(script, [subject]).catch(() => null)
    if (typeof value === 'number') return value
    if (Date.now() > deadline) throw new Error('no Inbox rows in the desktop window')
    await sleep(20)
  }
}

async function waitForText(desktop, text) {
  await desktop.session.waitFor(`return document.querySelector('.reading-pane-list')?.textContent.includes(arguments[0])`, {
    args: [text],
    what: `"${text}" in the list`,
    timeoutMs: TIMEOUT_MS,
  })
}

/** Click on the Inbox of the tree to painted rows, timed inside the page. */
async function folderSwitch(desktop, subject) {
  const started = await desktop.session.execute(
    `(${rowWatch.toString()})(arguments[0]);
     const folder = document.querySelector('.tree-folder[data-slug="inbox"]');
     window.__largeBench.clicked = performance.now();
     folder.click();
     return window.__largeBench.clicked`,
    [subject],
  )
  const deadline = Date.now() + TIMEOUT_MS
  for (;;) {
    const value = await desktop.session.execute('return window.__largeBench.painted').catch(() => null)
    if (typeof value === 'number') return value - started
    if (Date.now() > deadline) throw new Error('the Inbox did not come back')
    await sleep(10)
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b)
  const middle = Math.floor(sorted.length / 2)
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}

async function measureSize(service, session, inbox, sentSubject, size) {
  const figures = { warm: [], slow: [], switch: [] }
  const newest = inbox[0].subject.trim()
  for (let run = 0; run < runs; run++) {
    const desktop = await startDesktop({ env: { QUORVEL_API_BASE: service.baseUrl } })
    try {
      await desktop.session.setWindowRect({ width: 1280, height: 800 })
      await desktop.session.navigate(`${APP}${autologinPath(session)}`)
      await waitForText(desktop, newest)
      await fillLocalCopy(desktop.session, session.mailboxId, 'inbox', inbox.slice(0, size))
      await sleep(SETTLE_MS)

      await desktop.session.navigate(`${APP}/webmail`)
      figures.warm.push(await painted(desktop, newest))
      await sleep(SETTLE_MS)

      await addFault(service, { method: 'GET', pathPrefix: messagesRoute(session), delayMs: SLOW_SERVICE_MS })
      try {
        await desktop.session.navigate(`${APP}/webmail`)
        figures.slow.push(await painted(desktop, newest))
      } finally {
        await clearFaults(service)
      }
      await sleep(SETTLE_MS)

      await desktop.session.navigate(`${APP}/webmail?folder=sent`)
      await waitForText(desktop, sentSubject)
      await sleep(SETTLE_MS)
      await addFault(service, { method: 'GET', pathPrefix: messagesRoute(session), delayMs: SLOW_SERVICE_MS * 3 })
      try {
        figures.switch.push(await folderSwitch(desktop, newest))
      } finally {
        await clearFaults(service)
      }
    } finally {
      await desktop.stop()
    }
  }
  return figures
}

async function main() {
  const service = await startService({ args: ['--demo-size', String(demoSize)], readyTimeoutMs: 1_800_000 })
  const rows = []
  let inboxSize = 0
  try {
    const session = await signIn(service, DEMO_ADDRESS)
    const inbox = await allMessages(service, session, 'INBOX')
    inboxSize = inbox.length
    const sent = await allMessages(service, session, 'Sent', 200)
    const sentSubject = sent[0]?.subject?.trim()
    if (!sentSubject) throw new Error('the demo mailbox has no sent mail')
    for (const size of sizes) {
      if (size > inbox.length) throw new Error(`the Inbox holds only ${inbox.length} messages; raise --demo-size`)
      process.stderr.write(`desktop window, ${size} cached…\n`)
      rows.push([size, await measureSize(service, session, inbox, sentSubject, size)])
    }
  } finally {
    await service.stop()
  }
  const lines = [
    '| Cached Inbox summaries | warm start (ms) | warm start, service 3000 ms slow (ms) | folder switch Sent → Inbox from the local copy (ms) |',
    '|---:|---:|---:|---:|',
  ]
  const cell = (values) => `${median(values).toFixed(0)} (${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)})`
  for (const [size, figures] of rows) {
    lines.push(`| ${size.toLocaleString('en')} | ${cell(figures.warm)} | ${cell(figures.slow)} | ${cell(figures.switch)} |`)
  }
  const stamp = `Measured ${new Date().toISOString().slice(0, 10)} in the desktop window, ${runs} runs each (median, min–max), service Inbox of ${inboxSize.toLocaleString('en')} messages, on ${cpus().length} CPUs, load average ${loadavg()[0].toFixed(1)} at the end of the run (a heavily shared machine: absolute figures are inflated).`
  const text = `${stamp}\n\n${lines.join('\n')}`
  console.log(text)
  if (write) {
    const path = join(repoRoot, 'bench', 'startup', 'REPORT.md')
    const report = await readFile(path, 'utf8')
    const start = '<!-- large:start -->'
    const end = '<!-- large:end -->'
    const from = report.indexOf(start)
    const to = report.indexOf(end)
    if (from < 0 || to < from) throw new Error('REPORT.md lacks the large-mailbox markers')
    await writeFile(path, `${report.slice(0, from + start.length)}\n${text}\n${report.slice(to)}`)
  }
}

main().catch((error) => {
  console.error(error)
  process.exit(1)
})
