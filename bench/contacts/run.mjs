#!/usr/bin/env node
/**
 * Contacts tool benchmark in Chromium against the local mail service.
 *
 * Fills the demo mailbox's address book up to 5,000 contacts through the API,
 * then, in the mail screen, times opening the Contacts tool from its button
 * until its rows are painted (the tool's code, the service's answer and the
 * first frame), and one filter keystroke until the filtered rows are painted.
 * Each run starts from the mail view. Prints the figures and, with --write,
 * replaces bench/contacts/REPORT.md.
 *
 *   BUILD_DIR=build node bench/contacts/run.mjs [--contacts 5000] [--runs 7] [--write]
 */
import { writeFile } from 'node:fs/promises'
import { cpus, loadavg } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { launchBrowser } from '../../e2e/lib/browser.mjs'
import { DEMO_ADDRESS, autologinPath, serviceRequest, signIn } from '../../e2e/lib/mailSession.mjs'
import { startService } from '../../e2e/lib/service.mjs'

const benchDir = dirname(fileURLToPath(import.meta.url))
const OPEN_BUDGET_MS = 300
const KEYSTROKE_BUDGET_MS = 50
const PARALLEL_CREATES = 6

function option(name, fallback) {
  const at = process.argv.indexOf(name)
  return at >= 0 && process.argv[at + 1] ? Number(process.argv[at + 1]) : fallback
}
const CONTACTS = option('--contacts', 5000)
const RUNS = option('--runs', 7)
const WRITE = process.argv.includes('--write')

const FIRST = ['Anna', 'Jürgen', 'Lena', 'Felix', 'Sophie', 'Maximilian', 'Chloé', 'Søren', 'Priya', 'Marcus', 'Elif', 'Björn', 'Zoë', 'Hannah']
const LAST = ['Müller', 'Schröder', 'Bäumer', 'Weber', 'Schmidt', 'Becker', 'Hoffmann', 'Schäfer', 'Koch', 'Richter', 'Raman', 'Dubois']
const COMPANIES = ['Brightwave', 'Northwind Studio', 'Atelier Lumière', 'Nordlys', 'Kaufhaus Nord', '', '']

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b)
  return { median: sorted[Math.floor(sorted.length / 2)], min: sorted[0], max: sorted.at(-1) }
}

async function fillAddressBook(service, session) {
  const path = `/api/mail/mailboxes/${encodeURIComponent(session.mailboxId)}/contacts`
  const { contacts } = await serviceRequest(service, 'GET', path, { token: session.token })
  let next = contacts.length
  async function worker() {
    while (next < CONTACTS) {
      const n = next++
      const first = FIRST[n % FIRST.length]
      const last = LAST[Math.floor(n / FIRST.length) % LAST.length]
      await serviceRequest(service, 'POST', path, {
        token: session.token,
        body: { firstName: first, lastName: `${last} ${n}`, email: `contact${n}@bench.example`, company: COMPANIES[n % COMPANIES.length], phone: `+49 30 ${1000000 + n}` },
      })
    }
  }
  await Promise.all(Array.from({ length: PARALLEL_CREATES }, worker))
}

/** In the page: clicks the tool's button and waits until rows are painted. */
function openContactsInPage() {
  return new Promise((resolve) => {
    performance.clearResourceTimings()
    const start = performance.now()
    let mounted = 0
    document.querySelector('.tree-tool[data-tool="contacts"]').click()
    const check = () => {
      if (!mounted && document.querySelector('.webmail-contacts')) mounted = performance.now() - start
      if (document.querySelector('.webmail-contacts .contact-row')) {
        // The frame that shows the rows has been produced once the next one starts.
        requestAnimationFrame(() =>
          setTimeout(() => {
            const request = performance.getEntriesByType('resource').find((entry) => /\/contacts(\?|$)/.test(entry.name))
            resolve({ ms: performance.now() - start, mounted, request: request ? request.duration : 0 })
          }, 0),
        )
      } else requestAnimationFrame(check)
    }
    check()
  })
}

/** In the page: types one letter into the filter and waits until the filtered rows are painted. */
function filterKeystrokeInPage(letter) {
  return new Promise((resolve) => {
    const field = document.querySelector('.contacts-filter')
    const before = document.querySelector('.webmail-contacts .contact-row .contact-name')?.textContent
    const start = performance.now()
    field.value = letter
    field.dispatchEvent(new InputEvent('input', { data: letter, inputType: 'insertText' }))
    requestAnimationFrame(() =>
      setTimeout(() => {
        const after = document.querySelector('.webmail-contacts .contact-row .contact-name')?.textContent
        resolve({ ms: performance.now() - start, changed: before !== after, rows: document.querySelectorAll('.webmail-contacts .contact-row').length })
      }, 0),
    )
  })
}

const service = await startService()
let browser
try {
  const session = await signIn(service, DEMO_ADDRESS)
  const filling = performance.now()
  await fillAddressBook(service, session)
  console.log(`address book filled to ${CONTACTS} contacts in ${Math.round(performance.now() - filling)} ms`)

  browser = await launchBrowser({ viewport: { width: 1280, height: 900 } })
  const { page } = browser
  await page.addInitScript(() => localStorage.setItem('quorvel.desktopLayout', 'native'))
  await page.goto(`${service.baseUrl}${autologinPath(session)}`)
  await page.waitForSelector('.tree-folder[data-slug="inbox"]', { timeout: 60_000 })

  const opens = []
  const mounts = []
  const requests = []
  const keystrokes = []
  let shownRows = 0
  for (let run = 0; run < RUNS; run++) {
    await page.goto(`${service.baseUrl}/webmail`)
    await page.waitForSelector('.tree-tool[data-tool="contacts"]', { timeout: 60_000 })
    const opened = await page.evaluate(openContactsInPage)
    opens.push(opened.ms)
    mounts.push(opened.mounted)
    requests.push(opened.request)
    const keystroke = await page.evaluate(filterKeystrokeInPage, 'z')
    if (!keystroke.changed) throw new Error('the filter keystroke changed nothing')
    keystrokes.push(keystroke.ms)
    shownRows = keystroke.rows
  }
  const open = stats(opens)
  const key = stats(keystrokes)
  const row = (name, s, budget) =>
    `| ${name} | ${s.median.toFixed(1)} | ${s.min.toFixed(1)} | ${s.max.toFixed(1)} | ${budget} | ${s.median < budget ? 'yes' : 'no'} |`
  const report = [
    '# Contacts tool benchmark (Chromium)',
    '',
    `- Date: ${new Date().toISOString()}`,
    `- Machine: ${cpus().length} logical CPUs, load average ${loadavg().map((n) => n.toFixed(2)).join(' / ')}`,
    `- Address book: ${CONTACTS} contacts from the local service; ${RUNS} runs, each from the mail view`,
    '- Open: from the click on the Contacts button to the first frame with rows (loads the tool, asks the service for the whole book, paints the visible rows)',
    `- Keystroke: "z" typed into the filter until the filtered rows are painted (${shownRows} rows visible of the matches; the list paints only what fits)`,
    '',
    '| Measure | Median ms | Min ms | Max ms | Budget ms (median) | Within |',
    '| --- | --- | --- | --- | --- | --- |',
    row('Open the Contacts tool', open, OPEN_BUDGET_MS),
    row('One filter keystroke', key, KEYSTROKE_BUDGET_MS),
    '',
    'Parts of the opening (medians, not budgeted):',
    '',
    `- Until the tool is mounted (the mail view's list and reading pane taken down, the tool's code ready): ${stats(mounts).median.toFixed(1)} ms`,
    `- The request for the whole address book (service and transfer, as the browser timed it): ${stats(requests).median.toFixed(1)} ms`,
    '',
    'Run: `BUILD_DIR=build node bench/contacts/run.mjs --write` after `make build`.',
    '',
  ].join('\n')
  console.log(report)
  if (WRITE) await writeFile(join(benchDir, 'REPORT.md'), report)
} finally {
  await browser?.close()
  await service.stop()
}
