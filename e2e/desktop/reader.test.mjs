// The message view in the desktop window (the host's automation build under Xvfb, driven through
// WebKitWebDriver) against the local mail service: a hostile HTML body through the inline
// renderer in WebKitGTK, links handed to the host's opener, remote content held back until
// "Load images", and the PDF preview, which this engine cannot draw.
//
// The remote addresses of the hostile body point at loopback listeners, one per way a body can
// fetch, that count connections: the renderer treats every http(s) address as remote, and the
// window's content policy lets https images through, so only the renderer holds them back. The
// desktop's handler for web addresses is a script that writes down what it was asked to open.
import assert from 'node:assert/strict'
import { chmod, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises'
import { createServer } from 'node:net'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { startDesktop } from '../lib/desktop.mjs'
import { DEMO_ADDRESS, autologinPath, deliverRaw, messages, serviceRequest, signIn } from '../lib/mailSession.mjs'
import { repoRoot, startService } from '../lib/service.mjs'

const APP = 'quorvel://localhost'
const UI_TIMEOUT_MS = 20_000
const HOSTILE_SUBJECT = 'Your account needs attention'
const PDF_SUBJECT = 'Vertrag zur Unterschrift: Rahmenvertrag Northwind Studio'
const LINK = 'https://example.test/offer?from=mail'
const AREA_LINK = 'https://example.test/map-area'
const PROBE_SUBJECT = 'Your session has ended'
const DATA_GIF = 'data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=='
const BODY = '.mail-email-view .mail-html-body'
const sleep = (ms) => new Promise((done) => setTimeout(done, ms))

/** A loopback listener that counts the connections made to it and drops each at once. */
function connectionCounter() {
  return new Promise((resolve, reject) => {
    const counter = { hits: 0, port: 0, server: null }
    counter.server = createServer((socket) => {
      counter.hits++
      socket.destroy()
    })
    counter.server.on('error', reject)
    counter.server.listen(0, '127.0.0.1', () => {
      counter.port = counter.server.address().port
      resolve(counter)
    })
  })
}

function hostileBody(at) {
  return `<div>
<h2>Security notice</h2>
<script>window.__hits++</script>
<script src="${at.script}/evil.js"></script>
<img id="data-image" src="${DATA_GIF}" onload="window.__hits++" onerror="window.__hits++" width="8" height="8">
<img src="x-broken:nothing" onerror="window.__hits++">
<div id="clickable" onclick="window.__hits++" onmouseover="window.__hits++" style="padding:6px;border:1px solid #999">Click to verify</div>
<p><a id="script-link" href="javascript:window.__hits++">Run the check</a></p>
<svg id="vector" width="20" height="20" onload="window.__hits++"><script>window.__hits++</script><circle cx="10" cy="10" r="8"/></svg>
<iframe srcdoc="<script>parent.__hits++</script>"></iframe>
<form action="${at.script}/steal"><input autofocus onfocus="window.__hits++" name="password"></form>
<div id="banner" style="position : FIXED; top: 0; left: 0; right: 0; z-index: 9999; background: #dc2626; color: #fff; padding: 8px">Your account is locked</div>
<p><img id="remote-src" src="${at.src}/photo.png" width="40" height="40" alt="photo"></p>
<p><img id="remote-srcset" srcset="${at.srcset}/photo-1x.png 1x, ${at.srcset}/photo-2x.png 2x" width="40" height="40" alt="set"></p>
<table id="remote-background" background="${at.background}/paper.png" width="120" height="30"><tr><td>Table</td></tr></table>
<div id="remote-style" style="width:40px;height:40px;background-image:url('${at.style}/tile.png')"></div>
<p><a id="web-link" href="${LINK}">Open the offer</a></p>
<p><img id="map-image" src="${DATA_GIF}" usemap="#offer-map" width="80" height="80" style="border:1px solid #999"><map name="offer-map"><area shape="rect" coords="0,0,80,80" href="${AREA_LINK}"></map></p>
</div>`
}

// Mail CSS that lifts the body's containment in every spelling that once slipped through, and a
// block that would then cover the whole window with a fake sign-in.
function probeBody() {
  const lift = '{contain:none!important;overflow:visible!important;position:static!important;isolation:auto!important}'
  return `<p>Please sign in again.</p>
<style>:host(:not(.x))${lift}</style>
<style>:host(:is(*))${lift}</style>
<style>@layer a{:host(:where(*))${lift}}</style>
<div id="cover" style="position:absolute;top:-3000px;left:-3000px;width:6000px;height:6000px;z-index:2147483647;background:#dc2626">Sign in</div>`
}

let service
let desktop
let session
let home
let openedFile
let phish
const counters = {}

before(async () => {
  for (const form of ['src', 'srcset', 'background', 'style', 'script']) counters[form] = await connectionCounter()
  const at = Object.fromEntries(Object.entries(counters).map(([form, counter]) => [form, `https://127.0.0.1:${counter.port}`]))

  service = await startService()
  session = await signIn(service, DEMO_ADDRESS)
  const raw = [
    'From: Account Team <security@accounts.example>',
    `To: <${DEMO_ADDRESS}>`,
    `Subject: ${HOSTILE_SUBJECT}`,
    `Date: ${new Date().toUTCString()}`,
    `Message-ID: <${Date.now()}.hostile@accounts.example>`,
    'MIME-Version: 1.0',
    'Content-Type: text/html; charset=utf-8',
    '',
    hostileBody(at),
    '',
  ].join('\r\n')
  await deliverRaw(service, { to: DEMO_ADDRESS, raw })
  await deliverRaw(service, {
    to: DEMO_ADDRESS,
    raw: raw
      .replace(`Subject: ${HOSTILE_SUBJECT}`, `Subject: ${PROBE_SUBJECT}`)
      .replace(/Message-ID: <[^>]*>/, `Message-ID: <${Date.now()}.probe@accounts.example>`)
      .replace(hostileBody(at), probeBody()),
  })
  phish = await connectionCounter()

  // The desktop's default handler for web addresses writes them into a file.
  home = await mkdtemp(join(tmpdir(), 'quorvel-e2e-reader-'))
  openedFile = join(home, 'opened.txt')
  const recorder = join(home, 'record-url')
  await writeFile(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openedFile}'\n`)
  await chmod(recorder, 0o755)
  await mkdir(join(home, '.local/share/applications'), { recursive: true })
  await mkdir(join(home, '.config'), { recursive: true })
  await writeFile(
    join(home, '.local/share/applications/quorvel-test-opener.desktop'),
    [
      '[Desktop Entry]',
      'Type=Application',
      'Name=Quorvel test opener',
      `Exec=${recorder} %u`,
      'NoDisplay=true',
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;',
      '',
    ].join('\n'),
  )
  await writeFile(
    join(home, '.config/mimeapps.list'),
    [
      '[Default Applications]',
      'x-scheme-handler/http=quorvel-test-opener.desktop',
      'x-scheme-handler/https=quorvel-test-opener.desktop',
      'x-scheme-handler/mailto=quorvel-test-opener.desktop',
      '',
    ].join('\n'),
  )

  desktop = await startDesktop({ home, env: { QUORVEL_API_BASE: service.baseUrl } })
  await desktop.session.setWindowRect({ width: 1280, height: 900 })
  await desktop.session.navigate(`${APP}${autologinPath(session)}`)
  await desktop.session.waitForElement('.tree-folder[data-slug="inbox"]')
})

after(async () => {
  await desktop?.stop()
  await service?.stop()
  for (const counter of [...Object.values(counters), phish].filter(Boolean)) {
    await new Promise((done) => counter.server.close(done))
  }
  if (home) await rm(home, { recursive: true, force: true })
})

function run(script, args = []) {
  return desktop.session.execute(script, args)
}

const waitInPage = (script, args = [], what = script) => desktop.session.waitFor(script, { args, what })

async function waitFor(check, what) {
  const deadline = Date.now() + UI_TIMEOUT_MS
  for (;;) {
    const value = await check()
    if (value) return value
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`)
    await sleep(150)
  }
}

/** Opens a conversation by clicking its subject in the message list. */
async function openConversation(subject) {
  await waitInPage(
    `const walker = document.createTreeWalker(document.querySelector('.reading-pane-list'), NodeFilter.SHOW_TEXT);
     while (walker.nextNode()) {
       if (walker.currentNode.textContent.includes(arguments[0])) { walker.currentNode.parentElement.click(); return true }
     }
     return false`,
    [subject],
    `the row "${subject}"`,
  )
  await waitInPage(
    `const view = document.querySelector('.mail-email-view');
     return Boolean(view) && [...view.querySelectorAll('h1, h2')].some((h) => h.textContent.includes(arguments[0]))`,
    [subject],
    `the message view of "${subject}"`,
  )
}

/**
 * The centre of an element inside the rendered body, scrolled into view, in viewport pixels.
 * The body lives in a shadow root, which WebDriver's element look-up does not enter.
 */
async function bodyPoint(selector) {
  const point = await run(
    `const element = document.querySelector(arguments[0]).shadowRoot.querySelector(arguments[1]);
     element.scrollIntoView({ block: 'center' });
     const box = element.getBoundingClientRect();
     return { x: Math.round(box.left + Math.min(box.width / 2, 20)), y: Math.round(box.top + box.height / 2) }`,
    [BODY, selector],
  )
  return point
}

/** A real pointer click (the engine's own input events) at a viewport point. */
async function pointerClick({ x, y }) {
  try {
    await desktop.session.command('POST', '/actions', {
      actions: [
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [
            { type: 'pointerMove', origin: 'viewport', x, y },
            { type: 'pointerDown', button: 0 },
            { type: 'pointerUp', button: 0 },
          ],
        },
      ],
    })
  } finally {
    await desktop.session.command('DELETE', '/actions').catch(() => {})
  }
}

async function openedUrls() {
  const text = await readFile(openedFile, 'utf8').catch(() => '')
  return text.split('\n').filter(Boolean)
}

/** Runs a script, reloads the page and waits for the new page's folder tree. */
async function reloadWith(script) {
  await run(`${script}; window.__beforeReload = true; setTimeout(() => location.reload(), 0)`)
  await waitInPage(
    `return window.__beforeReload === undefined && document.querySelector('.tree-folder[data-slug="inbox"]') !== null`,
    [],
    'the reloaded mail view',
  )
}

/** Waits until the desktop's handler was asked to open `count` addresses; returns them all. */
function openedAtLeast(count) {
  return waitFor(async () => {
    const urls = await openedUrls()
    return urls.length >= count ? urls : null
  }, `${count} addresses handed to the desktop`)
}

/** The centre of an element inside the framed body, in viewport pixels. */
function framedPoint(selector) {
  return run(
    `const frame = document.querySelector('.mail-email-view iframe');
     const element = frame.contentDocument.querySelector(arguments[0]);
     element.scrollIntoView({ block: 'center' });
     const outer = frame.getBoundingClientRect();
     const box = element.getBoundingClientRect();
     return { x: Math.round(outer.left + box.left + Math.min(box.width / 2, 20)), y: Math.round(outer.top + box.top + box.height / 2) }`,
    [selector],
  )
}

async function capture(name) {
  const artifacts = join(repoRoot, 'e2e', 'artifacts')
  await mkdir(artifacts, { recursive: true })
  await writeFile(join(artifacts, `${name}.png`), await desktop.session.screenshot())
}

/** The first attachment of an Inbox message whose name ends in `suffix`, as the service holds it. */
async function serviceAttachment(message, suffix) {
  const mailbox = `/api/mail/mailboxes/${encodeURIComponent(session.mailboxId)}`
  const { token } = session
  const detail = await serviceRequest(service, 'GET', `${mailbox}/message?id=${encodeURIComponent(message.id)}&folder=INBOX`, { token })
  const attachment = detail.message.attachments.find((entry) => entry.filename.endsWith(suffix))
  const bytes = await serviceRequest(service, 'GET', `${mailbox}/attachments/${encodeURIComponent(attachment.blobId)}/download`, { token })
  return { filename: attachment.filename, bytes }
}

const remoteHits = () => Object.fromEntries(Object.entries(counters).map(([form, counter]) => [form, counter.hits]))

describe('message view in the desktop window', () => {
  test('a hostile body runs nothing, stays in its box and fetches nothing remote', async () => {
    await run('window.__hits = 0')
    await openConversation(HOSTILE_SUBJECT)
    await waitInPage(
      `const root = document.querySelector(arguments[0])?.shadowRoot;
       return Boolean(root?.querySelector('#banner')) && [...root.querySelectorAll('img')].every((img) => img.complete)`,
      [BODY],
      'the rendered body with its images settled',
    )
    // The user pokes at everything that had a handler; the test's own listener proves the clicks landed.
    await run(
      `window.__clicked = [];
       document.querySelector(arguments[0]).shadowRoot.addEventListener('click', (event) => window.__clicked.push(event.composedPath()[0].id))`,
      [BODY],
    )
    await pointerClick(await bodyPoint('#clickable'))
    await pointerClick(await bodyPoint('#script-link'))
    await pointerClick(await bodyPoint('#data-image'))
    assert.deepEqual(await run('return window.__clicked'), ['clickable', 'script-link', 'data-image'])

    const state = await run(
      `const root = document.querySelector(arguments[0]).shadowRoot;
       const all = [...root.querySelectorAll('*')];
       const banner = root.querySelector('#banner');
       const view = document.querySelector('.mail-email-view').getBoundingClientRect();
       return {
         hits: window.__hits,
         dangerous: all.filter((el) => ['script', 'iframe', 'form', 'input', 'svg'].includes(el.localName)).map((el) => el.localName),
         handlers: all.flatMap((el) => [...el.attributes].filter((a) => /^on/i.test(a.name)).map((a) => a.name)),
         scriptLink: root.querySelector('#script-link')?.getAttribute('href') ?? null,
         bannerPosition: getComputedStyle(banner).position,
         bannerInsideView: banner.getBoundingClientRect().top >= view.top,
         held: ['#remote-src', '#remote-srcset'].map((s) => {
           const img = root.querySelector(s);
           return [img.getAttribute('src') ?? '', img.getAttribute('srcset'), img.getAttribute('data-blocked-src') ?? img.getAttribute('data-blocked-srcset')];
         }),
         background: root.querySelector('#remote-background').getAttribute('background'),
         style: getComputedStyle(root.querySelector('#remote-style')).backgroundImage,
         banner: document.body.textContent.includes('External images are blocked to protect your privacy.'),
         location: location.href,
       };`,
      [BODY],
    )
    assert.equal(state.hits, 0, 'no script of the body ran')
    assert.deepEqual(state.dangerous, [])
    assert.deepEqual(state.handlers, [])
    assert.ok(state.scriptLink === null || !/javascript:/i.test(state.scriptLink), state.scriptLink)
    assert.equal(state.bannerPosition, 'static')
    assert.ok(state.bannerInsideView, 'the banner stays inside the message view')
    assert.match(state.held[0][0], /^data:image\/svg\+xml/)
    assert.match(state.held[0][2], /\/photo\.png$/)
    assert.equal(state.held[1][1], null)
    assert.match(state.held[1][2], /photo-1x\.png/)
    assert.equal(state.background, null)
    assert.equal(state.style, 'none')
    assert.ok(state.banner, 'the remote-image banner shows')
    assert.match(state.location, /^quorvel:\/\/localhost\/webmail/)
    assert.deepEqual(remoteHits(), { src: 0, srcset: 0, background: 0, style: 0, script: 0 })
    await capture('desktop-reader-hostile')
  })

  test('links and image-map areas open through the host opener and leave the window where it is', async () => {
    const before = await run('return location.href')
    await pointerClick(await bodyPoint('#web-link'))
    // The javascript: link clicked earlier opened nothing; the web link opened exactly once.
    assert.deepEqual(await openedAtLeast(1), [LINK])
    await pointerClick(await bodyPoint('#map-image'))
    assert.deepEqual(await openedAtLeast(2), [LINK, AREA_LINK])
    assert.equal(await run('return location.href'), before)
    assert.ok(await run(`return document.querySelector(arguments[0]) !== null`, [BODY]))
    assert.equal(await run('return window.__hits'), 0)
  })

  test('"Load images" fetches the held-back images in every form, never the scripts', async () => {
    await run(
      `const button = [...document.querySelectorAll('.mail-email-view button')].find((b) => b.textContent.trim() === 'Load images');
       button.click()`,
    )
    await waitFor(
      () => counters.src.hits > 0 && counters.srcset.hits > 0 && counters.background.hits > 0 && counters.style.hits > 0,
      `connections for every image form (so far ${JSON.stringify(remoteHits())})`,
    )
    assert.equal(counters.script.hits, 0)
    assert.equal(await run('return window.__hits'), 0)
    assert.equal(
      await run(`return document.body.textContent.includes('External images are blocked to protect your privacy.')`),
      false,
    )
  })

  test('mail CSS cannot lift the body over the application', async () => {
    await openConversation(PROBE_SUBJECT)
    await waitInPage(`return Boolean(document.querySelector(arguments[0])?.shadowRoot?.querySelector('#cover'))`, [BODY], 'the probe body')
    const covered = await run(
      `const body = document.querySelector(arguments[0]);
       const controls = ['.tree-folder[data-slug="inbox"]', '.reading-pane-list', '.thread-toolbar', '.message-header'];
       return controls.map((selector) => {
         const box = document.querySelector(selector).getBoundingClientRect();
         const hit = document.elementFromPoint(box.left + Math.min(box.width / 2, 40), box.top + box.height / 2);
         return [selector, hit === body || body.contains(hit) || Boolean(hit?.closest('.mail-html-clip'))];
       }).filter(([, isBody]) => isBody).map(([selector]) => selector)`,
      [BODY],
    )
    assert.deepEqual(covered, [], 'no control of the application is covered by the body')
    await capture('desktop-reader-css-probe')
  })

  test('links in the frame renderer open through the host opener', async () => {
    const already = (await openedUrls()).length
    await reloadWith(`localStorage.setItem('quorvel.messageRendering', 'frame')`)
    try {
      await openConversation(HOSTILE_SUBJECT)
      await waitInPage(
        `const doc = document.querySelector('.mail-email-view iframe')?.contentDocument;
         return Boolean(doc?.querySelector('#web-link'))`,
        [],
        'the framed body',
      )
      const before = await run('return location.href')
      await pointerClick(await framedPoint('#web-link'))
      assert.deepEqual((await openedAtLeast(already + 1)).slice(already), [LINK])
      assert.equal(await run('return location.href'), before)
      assert.equal(
        await run(`return document.querySelector('.mail-email-view iframe').contentWindow.location.href`),
        'about:srcdoc',
        'the frame stayed on the message',
      )
    } finally {
      await reloadWith(`localStorage.removeItem('quorvel.messageRendering')`)
    }
  })

  test('the PDF preview offers the download, as the engine cannot draw PDFs', async () => {
    const { messages: inbox } = await messages(service, session, 'INBOX')
    assert.ok(inbox.some((message) => message.subject === PDF_SUBJECT), 'the demo Inbox has the contract')
    await openConversation(PDF_SUBJECT)
    await waitInPage(
      `const tile = [...document.querySelectorAll('.mail-email-view .attachment-open')].find((b) => b.textContent.includes('.pdf'));
       if (tile) tile.click();
       return Boolean(tile)`,
      [],
      'the PDF tile',
    )
    const fallback = await waitInPage(
      `const dialog = document.querySelector('.attachment-preview');
       const fallback = dialog?.querySelector('.preview-pdf-fallback');
       return fallback ? { text: fallback.textContent.trim(), frame: dialog.querySelector('iframe') !== null,
         download: fallback.querySelector('.preview-download')?.textContent.trim() } : null`,
      [],
      'the PDF fallback',
    )
    assert.match(fallback.text, /This PDF cannot be shown here\./)
    assert.equal(fallback.frame, false)
    assert.equal(fallback.download, 'Download')
    await capture('desktop-reader-pdf-preview')

    // Downloads land in the Downloads folder (the home folder's, without a configured one),
    // and a second download of the same file sits next to the first instead of replacing it.
    const held = await serviceAttachment(inbox.find((message) => message.subject === PDF_SUBJECT), '.pdf')
    const downloads = join(home, 'Downloads')
    const stem = held.filename.replace(/\.pdf$/, '')
    for (const name of [held.filename, `${stem} (2).pdf`]) {
      await run(`document.querySelector('.attachment-preview .preview-download').click()`)
      const saved = join(downloads, name)
      await waitFor(async () => (await readFile(saved).catch(() => Buffer.alloc(0))).equals(held.bytes), `${saved} with the bytes of the service`)
    }
    await run(`document.querySelector('.attachment-preview button[aria-label="Close"]').click()`)
    await waitInPage(`return document.querySelector('.attachment-preview') === null`)
  })
})

describe('a compromised page in the desktop window', () => {
  test('cannot replace the window; an address the user clicks goes to the opener instead', async () => {
    const already = (await openedUrls()).length
    const before = await run('return location.href')
    await run(`window.__stayed = true; location.href = arguments[0]`, [`http://127.0.0.1:${phish.port}/phish`])
    // A link of the page itself (not of a message body), clicked by the user.
    await run(
      `const link = document.createElement('a');
       link.id = 'e2e-nav-link';
       link.href = arguments[0];
       link.textContent = 'Help centre';
       link.style.cssText = 'position:fixed;top:40px;left:40px;z-index:2147483647;padding:8px;background:#fff';
       document.body.append(link)`,
      ['https://example.test/help'],
    )
    const point = await run(
      `const box = document.getElementById('e2e-nav-link').getBoundingClientRect();
       return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) }`,
    )
    await pointerClick(point)
    assert.deepEqual((await openedAtLeast(already + 1)).slice(already), ['https://example.test/help'])
    assert.equal(await run('return location.href'), before)
    assert.equal(await run('return window.__stayed === true'), true, 'the page was never replaced')
    assert.equal(phish.hits, 0, 'the foreign page was never requested')
    await run(`document.getElementById('e2e-nav-link').remove()`)
  })

  test('mail addresses reach the mail program without attachment fields', async () => {
    const already = (await openedUrls()).length
    const result = await desktop.session.invokeHost('opener', 'open_url', {
      url: 'mailto:someone@example.test?subject=Hi&attach=/etc/passwd&ATTACHMENT=%2Fetc%2Fshadow&%61ttach=/x',
    })
    assert.deepEqual(result, { ok: true, value: null })
    assert.deepEqual((await openedAtLeast(already + 1)).slice(already), ['mailto:someone@example.test?subject=Hi'])
  })
})
