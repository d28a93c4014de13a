// The desktop host as a user meets it: its window, the embedded interface under the
// application's own origin, and the bridge with its granted services and folder scope.
import assert from 'node:assert/strict'
import { existsSync } from 'node:fs'
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises'
import { createServer } from 'node:http'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { captureScreen, startDesktop } from '../lib/desktop.mjs'
import { repoRoot } from '../lib/service.mjs'

const sleep = (ms) => new Promise((done) => setTimeout(done, ms))

let desktop

before(async () => {
  desktop = await startDesktop()
})

after(async () => {
  await desktop?.stop()
})

describe('window', () => {
  test('opens the interface titled "Quorvel Mail"', async () => {
    await desktop.session.navigate('quorvel://localhost/')
    await desktop.session.waitForElement('#app')
    assert.equal(await desktop.session.title(), 'Quorvel Mail')
    const windowTitle = await desktop.session.invokeHost('window', 'title')
    assert.deepEqual(windowTitle, { ok: true, value: 'Quorvel Mail' })
  })

  test('cannot be made smaller than 880 × 560', async () => {
    await desktop.session.setWindowRect({ width: 600, height: 400 })
    const rect = await desktop.session.windowRect()
    assert.ok(rect.width >= 880, `width ${rect.width}`)
    assert.ok(rect.height >= 560, `height ${rect.height}`)
  })

  test('is captured for review', async () => {
    await desktop.session.setWindowRect({ width: 1280, height: 800 })
    await desktop.session.navigate('quorvel://localhost/')
    await desktop.session.waitForElement('#app > *')
    await sleep(500) // let the first frame with the mounted interface reach the screen
    const artifacts = join(repoRoot, 'e2e', 'artifacts')
    await mkdir(artifacts, { recursive: true })
    const page = await desktop.session.screenshot()
    assert.equal(page.subarray(1, 4).toString(), 'PNG')
    await writeFile(join(artifacts, 'desktop-page.png'), page)
    // The whole screen, with the window's menu bar, as the X server shows it.
    await writeFile(join(artifacts, 'desktop-window.png'), await captureScreen(desktop.display))
  })
})

describe('embedded interface', () => {
  for (const path of ['/webmail/settings', '/assets/missing.js', '/app-shell']) {
    test(`${path} loads the interface`, async () => {
      await desktop.session.navigate(`quorvel://localhost${path}`)
      await desktop.session.waitForElement('#app')
      const scripts = await desktop.session.execute(
        'return [...document.scripts].filter((s) => s.src).map((s) => new URL(s.src).pathname)',
      )
      assert.ok(scripts.some((src) => src.startsWith('/assets/')), `module scripts: ${scripts}`)
    })
  }

  test('pages carry the content-security policy that blocks foreign scripts', async () => {
    await desktop.session.navigate('quorvel://localhost/')
    await desktop.session.waitForElement('#app')
    const outcome = await desktop.session.executeAsync(`
      const done = arguments[0];
      document.addEventListener('securitypolicyviolation', (e) => done(e.violatedDirective), { once: true });
      const s = document.createElement('script');
      s.src = 'https://scripts.example.com/x.js';
      document.head.appendChild(s);
      setTimeout(() => done('no violation'), 3000);`)
    assert.match(outcome, /^script-src/)
  })
})

describe('bridge', () => {
  before(async () => {
    await desktop.session.navigate('quorvel://localhost/')
    await desktop.session.waitForElement('#app')
  })

  test('the global is frozen and cannot be replaced', async () => {
    const state = await desktop.session.execute(`
      const host = window.__QUORVEL_HOST__;
      try { window.__QUORVEL_HOST__ = null } catch {}
      return { frozen: Object.isFrozen(host), same: window.__QUORVEL_HOST__ === host }`)
    assert.deepEqual(state, { frozen: true, same: true })
  })

  test('answers granted calls', async () => {
    assert.deepEqual(await desktop.session.invokeHost('app', 'version'), { ok: true, value: '1.0.0' })
    assert.deepEqual(await desktop.session.invokeHost('app', 'name'), { ok: true, value: 'Quorvel Mail' })
    const documents = await desktop.session.invokeHost('path', 'resolve_directory', { directory: 'document' })
    assert.deepEqual(documents, { ok: true, value: join(desktop.home, 'Documents') })
  })

  test('refuses what is not granted', async () => {
    for (const [service, operation] of [['fs', 'write_file'], ['process', 'exit'], ['shell', 'execute']]) {
      const result = await desktop.session.invokeHost(service, operation, { path: join(desktop.home, 'x') })
      assert.deepEqual(result, { ok: false, error: `${service}.${operation} is not permitted` })
    }
    const ftp = await desktop.session.invokeHost('opener', 'open_url', { url: 'file:///etc/passwd' })
    assert.equal(ftp.ok, false)
  })

  test('writes, appends and reads text files under Documents', async () => {
    const file = join(desktop.home, 'Documents', 'Quorvel Mail', 'note.txt')
    const folder = await desktop.session.invokeHost('fs', 'mkdir', { path: join(desktop.home, 'Documents', 'Quorvel Mail'), recursive: true })
    assert.deepEqual(folder, { ok: true, value: null })
    assert.deepEqual(await desktop.session.invokeHost('fs', 'write_text_file', { path: file, contents: 'Grüße\n' }), { ok: true, value: null })
    assert.deepEqual(await desktop.session.invokeHost('fs', 'write_text_file', { path: file, contents: 'line 2\n', append: true }), { ok: true, value: null })
    assert.equal(await readFile(file, 'utf8'), 'Grüße\nline 2\n')
    assert.deepEqual(await desktop.session.invokeHost('fs', 'read_text_file', { path: file }), { ok: true, value: 'Grüße\nline 2\n' })
    assert.deepEqual(await desktop.session.invokeHost('fs', 'exists', { path: file }), { ok: true, value: true })
  })

  test('refuses files outside the permitted folders and the hidden files of the home folder', async () => {
    const home = desktop.home
    await writeFile(join(home, '.config', 'mimeapps.list'), '[Default Applications]\n')
    const refused = [
      '/usr/quorvel-e2e.txt',
      '/opt/quorvel-e2e.txt',
      join(home, '..', 'escape.txt'),
      join(home, '.bashrc'),
      join(home, '.ssh', 'authorized_keys'),
      join(home, '.config', 'autostart', 'x.desktop'),
      join(home, 'Documents', '.hidden', 'x'),
    ]
    for (const path of refused) {
      const result = await desktop.session.invokeHost('fs', 'write_text_file', { path, contents: 'x' })
      assert.equal(result.ok, false, path)
      assert.match(result.error, /not allowed/)
      assert.equal(existsSync(path), false)
    }
    const read = await desktop.session.invokeHost('fs', 'read_text_file', { path: join(home, '.config', 'mimeapps.list') })
    assert.equal(read.ok, false)
    // The application's own data folder stays reachable.
    const own = join(home, '.local', 'share', 'com.quorvel.mail', 'e2e-probe.txt')
    assert.deepEqual(await desktop.session.invokeHost('fs', 'write_text_file', { path: own, contents: 'x' }), { ok: true, value: null })
    assert.equal(await readFile(own, 'utf8'), 'x')
  })

  test('reads a file line by line through a resource', async () => {
    const file = join(desktop.home, 'Documents', 'lines.txt')
    await writeFile(file, 'one\r\ntwo\nthree')
    const opened = await desktop.session.invokeHost('fs', 'read_text_file_lines', { path: file })
    assert.equal(opened.ok, true)
    const batch = await desktop.session.invokeHost('fs', 'read_text_file_lines_next', { rid: opened.value })
    assert.deepEqual(batch, { ok: true, value: { lines: ['one', 'two', 'three'], done: true } })
    assert.deepEqual(await desktop.session.invokeHost('resources', 'close', { rid: opened.value }), { ok: true, value: null })
    const closed = await desktop.session.invokeHost('fs', 'read_text_file_lines_next', { rid: opened.value })
    assert.equal(closed.ok, false)
  })

  test('delivers host events to page listeners', async () => {
    const received = await desktop.session.executeAsync(`
      const done = arguments[0];
      const host = window.__QUORVEL_HOST__;
      host.invoke('event', 'listen', { event: 'e2e:ping' }).then((id) => {
        window.addEventListener('quorvel:host-event', (e) => {
          if (e.detail.id === id) done(e.detail);
        });
        return host.invoke('event', 'emit', { event: 'e2e:ping', payload: { n: 1 } });
      }).catch((e) => done(String(e)));`)
    assert.equal(received.event, 'e2e:ping')
    assert.deepEqual(received.payload, { n: 1 })
  })

  test('builds the menu the interface installs: an item under Help of the default menu', async () => {
    const call = async (operation, args = {}) => {
      const result = await desktop.session.invokeHost('menu', operation, args)
      assert.equal(result.ok, true, `menu.${operation}: ${result.error}`)
      return result.value
    }
    const menu = await call('create_default')
    const top = await call('items', { rid: menu.rid })
    const texts = await Promise.all(top.map((item) => call('text', { rid: item.rid })))
    assert.deepEqual(texts, ['&File', '&Edit', '&View', '&Window', '&Help'])
    const help = top[texts.findLastIndex((text) => /help/i.test(text))]
    const item = await call('new', { kind: 'MenuItem', options: { id: 'quorvel-check-updates', text: 'Check for Updates…' } })
    await call('append', { rid: help.rid, items: [item.rid] })
    const helpItems = await call('items', { rid: help.rid })
    assert.equal(helpItems.at(-1).id, 'quorvel-check-updates')
    const previous = await call('set_as_app_menu', { rid: menu.rid })
    assert.equal(previous.kind, 'Menu')
    const loop = await desktop.session.invokeHost('menu', 'append', { rid: help.rid, items: [help.rid] })
    assert.equal(loop.ok, false)
  })

  test('the updater says plainly that it is not part of this build', async () => {
    const result = await desktop.session.invokeHost('updater', 'check')
    assert.deepEqual(result, { ok: false, error: 'Updates are not available in this build yet' })
  })
})

describe('network and origin', () => {
  let server
  let origin
  let pageRequests = 0

  before(async () => {
    // A loopback server that allows the application's origin, as the local mail service does.
    server = createServer((request, response) => {
      response.setHeader('access-control-allow-origin', '*')
      if (request.url === '/page') {
        pageRequests++
        response.setHeader('content-type', 'text/html')
        response.end('<!doctype html><title>foreign</title><p id="foreign">foreign page</p>')
        return
      }
      response.setHeader('content-type', 'application/json')
      response.end(JSON.stringify({ success: true, data: { path: request.url } }))
    })
    await new Promise((done) => server.listen(0, '127.0.0.1', done))
    origin = `http://127.0.0.1:${server.address().port}`
  })

  after(() => new Promise((done) => server.close(done)))

  test('the page can reach a service on the local machine', async () => {
    await desktop.session.navigate('quorvel://localhost/')
    await desktop.session.waitForElement('#app')
    const answer = await desktop.session.executeAsync(
      `const [url, done] = arguments;
       fetch(url).then((r) => r.json()).then(done, (e) => done(String(e)))`,
      [`${origin}/api/ping`],
    )
    assert.deepEqual(answer, { success: true, data: { path: '/api/ping' } })
  })

  test('a page cannot replace the window with a page of another origin', async () => {
    await desktop.session.navigate('quorvel://localhost/')
    await desktop.session.waitForElement('#app')
    pageRequests = 0
    await desktop.session.execute('window.__stayed = true; location.href = arguments[0]', [`${origin}/page`])
    // A navigation the window allowed would load the page; give it the time a load takes here.
    const answer = await desktop.session.executeAsync(
      `const [url, done] = arguments;
       fetch(url).then((r) => r.json()).then(done, (e) => done(String(e)))`,
      [`${origin}/api/after`],
    )
    assert.deepEqual(answer, { success: true, data: { path: '/api/after' } })
    await sleep(1000)
    assert.equal(pageRequests, 0, 'the foreign page was never requested')
    assert.match(await desktop.session.execute('return location.href'), /^quorvel:\/\/localhost\//)
    assert.equal(await desktop.session.execute('return window.__stayed === true'), true, 'the page was not replaced')
  })

  test('frames get no bridge, and the handler refuses calls without the page token', async () => {
    await desktop.session.navigate('quorvel://localhost/')
    await desktop.session.waitForElement('#app')
    const outcome = await desktop.session.executeAsync(`
      const done = arguments[0];
      const frame = document.createElement('iframe');
      frame.srcdoc = '<p>frame</p>';
      frame.addEventListener('load', () => {
        const child = frame.contentWindow;
        const handler = child.webkit?.messageHandlers?.quorvelHost;
        const bridge = typeof child.__QUORVEL_HOST__;
        if (!handler) { done({ bridge, posted: 'no handler' }); return; }
        const call = (token) => handler.postMessage(JSON.stringify({ token, service: 'app', operation: 'version', args: {} }))
          .then((v) => 'answered ' + v, (e) => String(e.message || e));
        Promise.all([call(undefined), call('0'.repeat(48))]).then((posted) => done({ bridge, posted }));
      }, { once: true });
      document.body.appendChild(frame);`)
    assert.equal(outcome.bridge, 'undefined')
    for (const posted of [outcome.posted].flat()) assert.ok(!String(posted).startsWith('answered'), posted)
  })
})

describe('test build settings', () => {
  test('QUORVEL_API_BASE reaches the page, and web data survives a restart', async () => {
    const home = await mkdtemp(join(tmpdir(), 'quorvel-e2e-restart-'))
    try {
      const first = await startDesktop({ home, env: { QUORVEL_API_BASE: 'http://127.0.0.1:7999' } })
      try {
        await first.session.navigate('quorvel://localhost/')
        await first.session.waitForElement('#app')
        assert.equal(await first.session.execute('return window.__QUORVEL_API_BASE__'), 'http://127.0.0.1:7999')
        await first.session.execute('localStorage.setItem("quorvel.e2e", "kept")')
      } finally {
        await first.stop()
      }
      const second = await startDesktop({ home })
      try {
        await second.session.navigate('quorvel://localhost/')
        await second.session.waitForElement('#app')
        assert.equal(await second.session.execute('return localStorage.getItem("quorvel.e2e")'), 'kept')
        assert.equal(await second.session.execute('return window.__QUORVEL_API_BASE__ ?? null'), null)
      } finally {
        await second.stop()
      }
    } finally {
      await rm(home, { recursive: true, force: true })
    }
  })
})
