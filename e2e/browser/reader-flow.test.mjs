// The message view in Chromium against the local mail service: remote images of the demo
// newsletter held back until "Load images", attachment previews and downloads, a read receipt
// and an invitation answer that really reach the other demo mailbox. Every request the page makes
// is routed: local ones go to the service, every other host is counted and answered with a
// fixture image, so nothing leaves the machine.
import assert from 'node:assert/strict'
import { readFile } from 'node:fs/promises'
import { deflateSync, crc32 } from 'node:zlib'
import { after, before, describe, test } from 'node:test'
import { launchBrowser } from '../lib/browser.mjs'
import { DEMO_ADDRESS, SECOND_DEMO_ADDRESS, autologinPath, deliverRaw, messages, serviceRequest, signIn } from '../lib/mailSession.mjs'
import { startService } from '../lib/service.mjs'

const UI_TIMEOUT_MS = 15_000
const LOCAL_HOSTS = new Set(['127.0.0.1', 'localhost'])
const NEWSLETTER_SUBJECT = "Members' Sale: up to 40 % off tents & packs"
const NEWSLETTER_IMAGE_HOST = 'img.northwind-outdoor.example'

// ---------------------------------------------------------------------------------------------
// Fixture files: a real PNG and a real one-page PDF, small enough to compare byte for byte.

function pngChunk(type, data) {
  const length = Buffer.alloc(4)
  length.writeUInt32BE(data.length)
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data])
  const crc = Buffer.alloc(4)
  crc.writeUInt32BE(crc32(body))
  return Buffer.concat([length, body, crc])
}

/** A width × height RGB PNG with a diagonal two-colour gradient. */
function gradientPng(width, height, [r1, g1, b1], [r2, g2, b2]) {
  const rows = []
  for (let y = 0; y < height; y++) {
    const row = Buffer.alloc(1 + width * 3)
    for (let x = 0; x < width; x++) {
      const t = (x + y) / (width + height - 2)
      row[1 + x * 3] = Math.round(r1 + (r2 - r1) * t)
      row[2 + x * 3] = Math.round(g1 + (g2 - g1) * t)
      row[3 + x * 3] = Math.round(b1 + (b2 - b1) * t)
    }
    rows.push(row)
  }
  const header = Buffer.alloc(13)
  header.writeUInt32BE(width, 0)
  header.writeUInt32BE(height, 4)
  header.set([8, 2, 0, 0, 0], 8)
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header),
    pngChunk('IDAT', deflateSync(Buffer.concat(rows))),
    pngChunk('IEND', Buffer.alloc(0)),
  ])
}

/** A one-page PDF with a few lines of text, with a correct cross-reference table. */
function textPdf(lines) {
  const text = lines
    .map((line, index) => `BT /F1 ${index === 0 ? 22 : 13} Tf 60 ${770 - index * 30} Td (${line}) Tj ET`)
    .join('\n')
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
    `<< /Length ${Buffer.byteLength(text)} >>\nstream\n${text}\nendstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ]
  let out = '%PDF-1.4\n'
  const offsets = []
  objects.forEach((object, index) => {
    offsets.push(Buffer.byteLength(out))
    out += `${index + 1} 0 obj\n${object}\nendobj\n`
  })
  const xref = Buffer.byteLength(out)
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`
  for (const offset of offsets) out += `${String(offset).padStart(10, '0')} 00000 n \n`
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`
  return Buffer.from(out, 'latin1')
}

const CHART_PNG = gradientPng(96, 64, [37, 99, 235], [16, 185, 129])
const REPORT_PDF = textPdf(['Quarterly figures', 'Revenue up 12 % on the previous quarter.', 'Prepared for the reader tests.'])
// Answered for every remote image once the user allowed remote content.
const REMOTE_PNG = gradientPng(120, 80, [234, 88, 12], [250, 204, 21])

// ---------------------------------------------------------------------------------------------
// Messages delivered through the service's test control.

function base64Lines(buffer) {
  return buffer.toString('base64').replace(/.{1,76}/g, '$&\r\n')
}

function messageId() {
  return `${Date.now()}.${Math.random().toString(36).slice(2)}@quorvel.test`
}

function headers({ from, to, subject, id, extra = [] }) {
  return [
    `From: ${from}`,
    `To: ${to}`,
    `Subject: ${subject}`,
    `Date: ${new Date().toUTCString()}`,
    `Message-ID: <${id}>`,
    'MIME-Version: 1.0',
    ...extra,
  ]
}

function multipartMixed(head, parts) {
  const boundary = `b-${Math.random().toString(36).slice(2)}`
  return [
    ...head,
    `Content-Type: multipart/mixed; boundary="${boundary}"`,
    '',
    ...parts.flatMap((part) => [`--${boundary}`, ...part]),
    `--${boundary}--`,
    '',
  ].join('\r\n')
}

const textPart = (text) => ['Content-Type: text/plain; charset=utf-8', '', text, '']

const filePart = (type, name, bytes) => [
  `Content-Type: ${type}; name="${name}"`,
  `Content-Disposition: attachment; filename="${name}"`,
  'Content-Transfer-Encoding: base64',
  '',
  base64Lines(bytes),
]

function icsStamp(date) {
  return date.toISOString().replace(/[-:]/g, '').replace(/\.\d{3}/, '')
}

const api = (method, path, options) => serviceRequest(service, method, path, options)

const mailboxPath = (owner, rest) => `/api/mail/mailboxes/${encodeURIComponent(owner.mailboxId)}${rest}`


/** Polls a mailbox folder until a message matches; returns it. */
async function waitForMessage(owner, folder, match, what) {
  const deadline = Date.now() + UI_TIMEOUT_MS
  for (;;) {
    const { messages: list } = await messages(service, owner, folder)
    const found = list.find(match)
    if (found) return found
    if (Date.now() > deadline) throw new Error(`no ${what} arrived in ${owner.email}'s ${folder}`)
    await new Promise((done) => setTimeout(done, 200))
  }
}

// ---------------------------------------------------------------------------------------------

let service
let session
let secondSession
let browser
let page
const remoteRequests = []
const fixtures = {}

before(async () => {
  service = await startService()
  secondSession = await signIn(service, SECOND_DEMO_ADDRESS)
  session = await signIn(service, DEMO_ADDRESS)

  fixtures.files = { subject: 'Quarterly figures with chart and report' }
  await deliverRaw(service, {
    to: DEMO_ADDRESS,
    raw: multipartMixed(
      headers({ from: 'Priya Raman <priya@brightwave.example>', to: `<${DEMO_ADDRESS}>`, subject: fixtures.files.subject, id: messageId() }),
      [
        textPart('The chart and the full report are attached.'),
        filePart('image/png', 'chart.png', CHART_PNG),
        filePart('application/pdf', 'report.pdf', REPORT_PDF),
      ],
    ),
  })

  fixtures.receipt = { subject: 'Please confirm you got the keys', id: messageId() }
  await deliverRaw(service, {
    to: DEMO_ADDRESS,
    raw: [
      ...headers({
        from: `Sam Demo <${SECOND_DEMO_ADDRESS}>`,
        to: `<${DEMO_ADDRESS}>`,
        subject: fixtures.receipt.subject,
        id: fixtures.receipt.id,
        extra: [`Disposition-Notification-To: ${SECOND_DEMO_ADDRESS}`],
      }),
      'Content-Type: text/plain; charset=utf-8',
      '',
      'The keys are in the letterbox. Let me know when you read this.',
      '',
    ].join('\r\n'),
  })

  const start = new Date(Date.now() + 2 * 86_400_000)
  start.setUTCHours(10, 0, 0, 0)
  const end = new Date(start.getTime() + 45 * 60_000)
  fixtures.invite = { subject: 'Invitation: Roadmap sync', summary: 'Roadmap sync', uid: `${messageId()}-event`, start }
  const ics = [
    'BEGIN:VCALENDAR',
    'VERSION:2.0',
    'PRODID:-//Quorvel tests//EN',
    'METHOD:REQUEST',
    'BEGIN:VEVENT',
    `UID:${fixtures.invite.uid}`,
    `DTSTAMP:${icsStamp(new Date())}`,
    `DTSTART:${icsStamp(start)}`,
    `DTEND:${icsStamp(end)}`,
    `SUMMARY:${fixtures.invite.summary}`,
    'LOCATION:Room Spree',
    `ORGANIZER;CN=Sam Demo:mailto:${SECOND_DEMO_ADDRESS}`,
    `ATTENDEE;CN=Alex Demo;ROLE=REQ-PARTICIPANT;PARTSTAT=NEEDS-ACTION;RSVP=TRUE:mailto:${DEMO_ADDRESS}`,
    'SEQUENCE:0',
    'END:VEVENT',
    'END:VCALENDAR',
    '',
  ].join('\r\n')
  await deliverRaw(service, {
    to: DEMO_ADDRESS,
    raw: multipartMixed(
      headers({ from: `Sam Demo <${SECOND_DEMO_ADDRESS}>`, to: `<${DEMO_ADDRESS}>`, subject: fixtures.invite.subject, id: messageId() }),
      [
        textPart('Sam Demo has invited you to: Roadmap sync'),
        [
          'Content-Type: text/calendar; charset=utf-8; method=REQUEST; name="invite.ics"',
          'Content-Disposition: attachment; filename="invite.ics"',
          '',
          ics,
        ],
      ],
    ),
  })

  browser = await launchBrowser({ viewport: { width: 1280, height: 900 } })
  page = browser.page
  // The desktop always uses the native layout: account tree, table, message below the list.
  // (Only in the application's own page: the PDF viewer's frames have no storage.)
  await page.addInitScript(() => {
    if (window === window.top) localStorage.setItem('quorvel.desktopLayout', 'native')
  })
  await browser.context.route('**/*', (route) => {
    const url = new URL(route.request().url())
    if (LOCAL_HOSTS.has(url.hostname) || !/^https?:$/.test(url.protocol)) return route.continue()
    remoteRequests.push(url.href)
    return route.fulfill({ status: 200, contentType: 'image/png', body: REMOTE_PNG })
  })
  await page.goto(`${service.baseUrl}${autologinPath(session)}`)
  await page.waitForSelector('.tree-folder[data-slug="inbox"]', { timeout: UI_TIMEOUT_MS })
})

after(async () => {
  await browser?.close()
  await service?.stop()
})

/** Opens a conversation from the message list and waits for its message view. */
async function openConversation(subject) {
  await page.locator('.reading-pane-list').getByText(subject, { exact: false }).first().click({ timeout: UI_TIMEOUT_MS })
  await page
    .locator('.mail-email-view h1, .mail-email-view h2')
    .filter({ hasText: subject })
    .first()
    .waitFor({ timeout: UI_TIMEOUT_MS })
}

/** What the inline renderer drew: the images of the message body with their state. */
function bodyImages() {
  return page.evaluate(() => {
    const root = document.querySelector('.mail-email-view .mail-html-body')?.shadowRoot
    if (!root) return null
    return Array.from(root.querySelectorAll('img')).map((img) => ({
      src: img.getAttribute('src'),
      blocked: img.getAttribute('data-blocked-src'),
      loaded: img.complete && img.naturalWidth > 0,
      width: img.naturalWidth,
    }))
  })
}

async function withDarkTheme(action) {
  await page.emulateMedia({ colorScheme: 'dark' })
  await page.waitForFunction(() => document.documentElement.classList.contains('dark'))
  try {
    await action()
  } finally {
    await page.emulateMedia({ colorScheme: 'light' })
    await page.waitForFunction(() => !document.documentElement.classList.contains('dark'))
  }
}

/** Waits until every image of the body finished loading, so screenshots show them. */
async function waitForBodyImages() {
  await page.waitForFunction(
    () => {
      const root = document.querySelector('.mail-email-view .mail-html-body')?.shadowRoot
      return root && Array.from(root.querySelectorAll('img')).every((img) => img.complete)
    },
    null,
    { timeout: UI_TIMEOUT_MS },
  )
}

describe('message view against the local service in Chromium', () => {
  test('holds the newsletter images back until "Load images", then fetches them', async () => {
    await openConversation(NEWSLETTER_SUBJECT)
    const banner = page.getByText('External images are blocked to protect your privacy.')
    await banner.waitFor({ timeout: UI_TIMEOUT_MS })
    await page.waitForFunction(() => document.querySelector('.mail-email-view .mail-html-body')?.shadowRoot?.querySelector('img'))
    const blocked = await bodyImages()
    assert.ok(blocked.length >= 3, 'the newsletter has remote images')
    for (const image of blocked) {
      assert.match(image.blocked ?? '', /^https:\/\//, `held back: ${image.src}`)
      assert.match(image.src, /^data:image\/svg\+xml/)
    }
    // Everything the page fetched so far came from the service.
    assert.deepEqual(remoteRequests, [])

    await page.getByRole('button', { name: 'Load images' }).click()
    await banner.waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })
    await waitForBodyImages()
    const loaded = await bodyImages()
    const wanted = blocked.map((image) => image.blocked)
    assert.deepEqual(loaded.map((image) => image.src), wanted)
    for (const image of loaded) assert.ok(image.loaded, `${image.src} was drawn`)
    assert.deepEqual([...new Set(remoteRequests)].sort(), [...new Set(wanted)].sort())
    assert.ok(remoteRequests.some((url) => new URL(url).hostname === NEWSLETTER_IMAGE_HOST))

    await browser.screenshot('reader-flow-newsletter-light')
    await withDarkTheme(async () => {
      await waitForBodyImages()
      await browser.screenshot('reader-flow-newsletter-dark')
    })
  })

  test('previews an image and a PDF attachment and downloads the original bytes', async () => {
    await openConversation(fixtures.files.subject)
    const tiles = page.locator('.mail-email-view .attachment-list')
    await tiles.getByText('chart.png').waitFor({ timeout: UI_TIMEOUT_MS })

    await tiles.locator('.attachment-open', { hasText: 'chart.png' }).click()
    const overlay = page.locator('.attachment-preview')
    const shown = overlay.locator('img')
    await shown.waitFor({ timeout: UI_TIMEOUT_MS })
    await page.waitForFunction(() => document.querySelector('.attachment-preview img')?.naturalWidth > 0)
    assert.deepEqual(await shown.evaluate((img) => [img.naturalWidth, img.naturalHeight]), [96, 64])
    await page.keyboard.press('Escape')
    await overlay.waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })

    await tiles.locator('.attachment-open', { hasText: 'report.pdf' }).click()
    const frame = overlay.locator('iframe')
    await frame.waitFor({ timeout: UI_TIMEOUT_MS })
    const source = await frame.getAttribute('src')
    assert.match(source, /^blob:/)
    // The frame holds the engine's PDF viewer with the file's one page, not a page of the application.
    const pdfFrame = await waitForPdfFrame(source)
    assert.equal(await pdfFrame.evaluate(() => document.contentType), 'application/pdf')
    await waitForPdfPages(pdfFrame, '1')
    await browser.screenshot('reader-flow-pdf-preview-light')
    await withDarkTheme(() => browser.screenshot('reader-flow-pdf-preview-dark'))
    await overlay.getByRole('button', { name: 'Close' }).click()
    await overlay.waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })

    // The download button of the tile saves the file as the service holds it.
    const [download] = await Promise.all([
      page.waitForEvent('download', { timeout: UI_TIMEOUT_MS }),
      tiles.getByRole('button', { name: 'Download: report.pdf' }).click(),
    ])
    assert.equal(download.suggestedFilename(), 'report.pdf')
    const saved = await readFile(await download.path())
    const { messages: inbox } = await messages(service, session, 'INBOX')
    const stored = inbox.find((message) => message.subject === fixtures.files.subject)
    const { message: detail } = await api(
      'GET',
      mailboxPath(session, `/message?id=${encodeURIComponent(stored.id)}&folder=INBOX`),
      { token: session.token },
    )
    const attachment = detail.attachments.find((entry) => entry.filename === 'report.pdf')
    const held = await api('GET', mailboxPath(session, `/attachments/${encodeURIComponent(attachment.blobId)}/download`), {
      token: session.token,
    })
    assert.ok(held.equals(REPORT_PDF), 'the service holds the delivered file')
    assert.ok(saved.equals(held), 'the download has the bytes of the service')
  })

  test('"Send receipt" sends a disposition notification that reaches the requester', async () => {
    await openConversation(fixtures.receipt.subject)
    const banner = page.getByText('The sender asked to be notified when you read this.')
    await banner.waitFor({ timeout: UI_TIMEOUT_MS })
    await page.getByRole('button', { name: 'Send receipt' }).click()
    await page.locator('.toast', { hasText: 'Read receipt sent' }).waitFor({ timeout: UI_TIMEOUT_MS })
    await banner.waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })

    const receipt = await waitForMessage(
      secondSession,
      'INBOX',
      (message) => message.subject === `Read: ${fixtures.receipt.subject}`,
      'read receipt',
    )
    assert.equal(receipt.fromAddress, DEMO_ADDRESS)
    const raw = (await api('GET', mailboxPath(secondSession, `/messages/${encodeURIComponent(receipt.id)}/raw`), {
      token: secondSession.token,
    })).toString('utf8')
    assert.match(raw, /multipart\/report;[\s\S]*?report-type="?disposition-notification/i)
    assert.match(raw, /Content-Type: message\/disposition-notification/i)
    assert.ok(raw.includes(`Original-Message-ID: <${fixtures.receipt.id}>`))
  })

  test('"Accept" answers the organiser and puts the event in the calendar', async () => {
    await openConversation(fixtures.invite.subject)
    const card = page.locator('.mail-email-view .invitation-card')
    await card.waitFor({ timeout: UI_TIMEOUT_MS })
    await card.getByRole('button', { name: 'Accept' }).click()
    await card
      .getByText(`Accepted · reply sent to ${SECOND_DEMO_ADDRESS}`)
      .waitFor({ timeout: UI_TIMEOUT_MS })

    const reply = await waitForMessage(
      secondSession,
      'INBOX',
      (message) => message.subject === `Accepted: ${fixtures.invite.summary}`,
      'RSVP',
    )
    const raw = (await api('GET', mailboxPath(secondSession, `/messages/${encodeURIComponent(reply.id)}/raw`), {
      token: secondSession.token,
    }))
      .toString('utf8')
      .replace(/\r?\n[ \t]/g, '') // unfold the calendar's long lines
    assert.match(raw, /METHOD:REPLY/)
    assert.ok(raw.includes(`UID:${fixtures.invite.uid}`))
    assert.match(raw, new RegExp(`PARTSTAT=ACCEPTED[^\\r\\n]*:mailto:${DEMO_ADDRESS}`, 'i'))

    // The event lands in the default calendar silently after the answer.
    const { calendars } = await api('GET', mailboxPath(session, '/calendars'), { token: session.token })
    const calendar = calendars.find((entry) => entry.isDefault) ?? calendars[0]
    const deadline = Date.now() + UI_TIMEOUT_MS
    let event
    while (!event) {
      const { events } = await api('GET', mailboxPath(session, `/calendars/${encodeURIComponent(calendar.id)}/events`), {
        token: session.token,
      })
      event = events.find((entry) => entry.title === fixtures.invite.summary)
      if (!event && Date.now() > deadline) assert.fail('the accepted event is not in the calendar')
      if (!event) await new Promise((done) => setTimeout(done, 200))
    }
    assert.equal(event.durationMinutes, 45)
    assert.equal(event.location, 'Room Spree')
    assert.equal(Date.parse(event.start), fixtures.invite.start.getTime())
    assert.deepEqual(browser.pageErrors, [])
  })
})

/** The frame whose address is the preview's object URL, once its document loaded. */
async function waitForPdfFrame(url) {
  const deadline = Date.now() + UI_TIMEOUT_MS
  for (;;) {
    const frame = page.frames().find((candidate) => candidate.url() === url)
    if (frame) {
      try {
        await frame.waitForLoadState('load', { timeout: UI_TIMEOUT_MS })
        return frame
      } catch {
        // replaced while loading; look again
      }
    }
    if (Date.now() > deadline) throw new Error(`no frame for ${url}`)
    await page.waitForTimeout(100)
  }
}

/** Waits until the PDF viewer inside the preview frame reports the document's page count. */
async function waitForPdfPages(documentFrame, pages) {
  const deadline = Date.now() + UI_TIMEOUT_MS
  for (;;) {
    for (const viewer of documentFrame.childFrames()) {
      const shown = await viewer
        .evaluate(() => {
          const find = (root) => {
            const hit = root.querySelector('#pagelength')
            if (hit) return hit
            for (const element of root.querySelectorAll('*')) {
              const inner = element.shadowRoot && find(element.shadowRoot)
              if (inner) return inner
            }
            return null
          }
          return find(document)?.textContent.trim() ?? null
        })
        .catch(() => null)
      if (shown === pages) return
    }
    if (Date.now() > deadline) throw new Error(`the PDF viewer did not show ${pages} page(s)`)
    await page.waitForTimeout(100)
  }
}
