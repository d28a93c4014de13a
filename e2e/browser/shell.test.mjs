// The interface shell in Chromium, served by the local mail service: routes
// and their guard, the phone preview query, the first painted frame's theme,
// toasts and confirmations in both themes.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { launchBrowser } from '../lib/browser.mjs'
import { startService } from '../lib/service.mjs'

const HOOKS_TIMEOUT_MS = 10_000

/** Has the shape the interface expects of a session token; the guard only asks whether one is stored. */
const SESSION_TOKEN = [
  Buffer.from('{"alg":"none"}').toString('base64url'),
  Buffer.from('{"userId":"e2e-user"}').toString('base64url'),
  'signature',
].join('.')

let service

before(async () => {
  service = await startService()
})

after(async () => {
  await service?.stop()
})

/** Opens a browser whose pages start with the given local-storage entries. */
async function browserWith(storage = {}, options = {}) {
  const browser = await launchBrowser(options)
  if (Object.keys(storage).length > 0) {
    await browser.context.addInitScript((entries) => {
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value)
    }, storage)
  }
  return browser
}

/**
 * Loads an address and returns where the start-up navigation landed, as the
 * guard decided it, whatever the view shown there does afterwards.
 */
async function open(browser, address) {
  const { page } = browser
  await page.goto(`${service.baseUrl}${address}`)
  try {
    await page.waitForFunction(() => window.__quorvelTest?.landings.length > 0, null, { timeout: HOOKS_TIMEOUT_MS })
  } catch {
    throw new Error(
      'The interface has no test hooks: build it for tests with "npx vite build --mode test" (or VITE_TEST_HOOKS=1).',
    )
  }
  return page.evaluate(() => window.__quorvelTest.landings[0])
}

describe('routes and guard', () => {
  let signedOut
  let signedIn

  before(async () => {
    signedOut = await browserWith()
    signedIn = await browserWith({ webmail_token: SESSION_TOKEN })
  })
  after(async () => {
    await signedOut?.close()
    await signedIn?.close()
  })

  const cases = [
    ['signed out', '/', '/webmail/login'],
    ['signed out', '/webmail/archive', '/webmail/login'],
    ['signed out', '/confidential/abc', '/confidential/abc'],
    ['signed out', '/no/such/page', '/webmail/login'],
    ['signed in', '/', '/webmail'],
    ['signed in', '/webmail/login', '/webmail'],
    ['signed in', '/webmail/login?add=1', '/webmail/login?add=1'],
    ['signed in', '/webmail/settings?x=1', '/webmail?x=1&tool=settings'],
    ['signed in', '/no/such/page', '/webmail'],
  ]
  for (const [state, address, expected] of cases) {
    test(`${state}: ${address} lands on ${expected}`, async () => {
      const browser = state === 'signed in' ? signedIn : signedOut
      assert.equal(await open(browser, address), expected)
      assert.equal(await browser.page.getAttribute('html', 'data-platform'), 'web')
      assert.deepEqual(browser.pageErrors, [])
    })
  }
})

describe('phone preview query', () => {
  test('shell=phone gives the standard layout and no preview switcher', async () => {
    const browser = await browserWith({ 'quorvel.desktopLayout': 'modern' })
    try {
      await open(browser, '/webmail/login')
      assert.equal(await browser.page.getAttribute('html', 'data-layout'), 'modern')
      assert.equal(await browser.page.locator('[data-testid="preview-switcher"]').count(), 1)

      await open(browser, '/webmail/login?shell=phone')
      assert.equal(await browser.page.getAttribute('html', 'data-layout'), null)
      assert.equal(await browser.page.locator('[data-testid="preview-switcher"]').count(), 0)
    } finally {
      await browser.close()
    }
  })

  test('"Mobile" shows the page in a phone-sized frame and a click beside it goes back to "Web"', async () => {
    const browser = await browserWith({}, { viewport: { width: 1280, height: 800 } })
    try {
      await open(browser, '/webmail/login')
      const { page } = browser
      await page.locator('[data-testid="preview-switcher"]').getByRole('button', { name: 'Mobile' }).click()
      const frame = page.locator('[data-testid="preview-phone"]')
      const box = await frame.boundingBox()
      assert.equal(Math.round(box.width), 390)
      assert.equal(Math.round(box.height), 760)
      const inner = page.frameLocator('[data-testid="preview-frame"]')
      await inner.locator('#app > *').first().waitFor()
      assert.equal(await inner.locator('[data-testid="preview-switcher"]').count(), 0)
      await browser.screenshot('shell-preview-mobile')

      await page.mouse.click(20, 400)
      await frame.waitFor({ state: 'detached' })
      assert.equal(await page.evaluate(() => localStorage.getItem('quorvel.previewShell')), 'web')
    } finally {
      await browser.close()
    }
  })
})

describe('first painted frame', () => {
  // Blocking the bundle leaves the page as it is before any application code
  // runs: what shows then is the work of the inline pre-paint step alone.
  let browser

  before(async () => {
    browser = await launchBrowser()
    await browser.page.route('**/assets/**', (route) => route.abort())
  })
  after(async () => {
    await browser?.close()
  })

  const cases = [
    ['dark', {}, true, 'rgb(15, 23, 42)'],
    ['light', {}, false, 'rgb(255, 255, 255)'],
    ['light', { 'quorvel.theme': 'dark' }, true, 'rgb(15, 23, 42)'],
    ['dark', { 'quorvel.theme': 'light' }, false, 'rgb(255, 255, 255)'],
  ]
  for (const [scheme, storage, dark, background] of cases) {
    test(`system ${scheme}, stored ${JSON.stringify(storage)}: dark ${dark}`, async () => {
      const { page } = browser
      await page.emulateMedia({ colorScheme: scheme })
      await page.goto(`${service.baseUrl}/webmail/login`)
      await page.evaluate((entries) => {
        localStorage.clear()
        for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value)
      }, storage)
      await page.reload()
      const painted = await page.evaluate(() => ({
        dark: document.documentElement.classList.contains('dark'),
        background: getComputedStyle(document.documentElement).backgroundColor,
      }))
      assert.deepEqual(painted, { dark, background })
    })
  }
})

describe('content-security policy', () => {
  test('interface pages refuse scripts from elsewhere and added inline scripts; the page runs', async () => {
    const browser = await browserWith()
    try {
      const { page } = browser
      const response = await page.goto(`${service.baseUrl}/webmail/login`)
      const policy = response.headers()['content-security-policy'] ?? ''
      assert.match(policy, /script-src 'self' 'sha256-[A-Za-z0-9+/=]+'(;|$)/)
      assert.match(policy, /object-src 'none'/)
      await page.waitForFunction(() => window.__quorvelTest?.landings.length > 0, null, { timeout: HOOKS_TIMEOUT_MS })
      const violated = await page.evaluate(
        () =>
          new Promise((resolve) => {
            const seen = []
            document.addEventListener('securitypolicyviolation', (event) => {
              seen.push(event.violatedDirective)
              if (seen.length === 2) resolve(seen.sort())
            })
            const remote = document.createElement('script')
            remote.src = 'https://scripts.example.com/x.js'
            document.head.append(remote)
            const inline = document.createElement('script')
            inline.textContent = 'window.__injected = true'
            document.head.append(inline)
            setTimeout(() => resolve(seen.sort()), 5000)
          }),
      )
      assert.deepEqual(violated, ['script-src-elem', 'script-src-elem'])
      assert.equal(await page.evaluate(() => window.__injected ?? false), false)
    } finally {
      await browser.close()
    }
  })
})

for (const scheme of ['light', 'dark']) {
  describe(`toasts and confirmations (${scheme})`, () => {
    let browser

    before(async () => {
      browser = await browserWith({}, { colorScheme: scheme })
      await open(browser, '/webmail/login')
    })
    after(async () => {
      await browser?.close()
    })

    test('toasts stack at the bottom, errors are alerts, the action runs once the toast is gone', async () => {
      const { page } = browser
      assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), scheme === 'dark')
      await page.evaluate(() => {
        const { toasts } = window.__quorvelTest
        toasts.success('Draft saved', 'Quarterly report', 0)
        toasts.error('Send failed', 'Please try again', 0)
        toasts.successWithAction('Conversation archived', { label: 'Undo', onClick: () => (window.undone = true) }, undefined, 0)
      })
      const toaster = page.locator('[data-testid="toaster"]')
      const shown = toaster.locator('.toast')
      await shown.nth(2).waitFor()
      // Measured once the entrance transitions (a short slide) have ended.
      await page.waitForFunction(() => document.getAnimations().length === 0)
      const boxes = await Promise.all([0, 1, 2].map((index) => shown.nth(index).boundingBox()))
      assert.deepEqual(
        boxes.map((box) => Math.round(boxes[0].y + boxes[0].height - (box.y + box.height))),
        [0, 80, 160],
      )
      assert.match(await toaster.getByRole('alert').innerText(), /^Send failed\s+Please try again$/)
      await browser.screenshot(`shell-toasts-${scheme}`)

      await toaster.getByRole('button', { name: 'Undo' }).click()
      await page.waitForFunction(() => window.undone === true)
      await toaster.getByText('Conversation archived').waitFor({ state: 'detached' })
      for (let remaining = 2; remaining > 0; remaining--) {
        await toaster.getByRole('button', { name: 'Close' }).first().click()
        await shown.nth(remaining - 1).waitFor({ state: 'detached' })
      }
    })

    test('a confirmation takes the keyboard and answers through its promise', async () => {
      const { page } = browser
      const ask = (kind) =>
        page.evaluate((which) => {
          const { confirmation } = window.__quorvelTest
          window.answer = undefined
          const question =
            which === 'delete'
              ? confirmation.confirmDelete('the draft "Quarterly report"')
              : confirmation.confirmInfo('Send read receipt?', 'The sender asked to know when you read this.')
          question.then((value) => (window.answer = value))
        }, kind)
      const answered = () => page.waitForFunction(() => window.answer !== undefined).then(() => page.evaluate(() => window.answer))

      await page.evaluate(() => document.querySelector('[data-testid="preview-switcher"] button')?.focus())
      await ask('delete')
      const dialog = page.getByRole('alertdialog')
      await dialog.waitFor()
      await page.waitForFunction(() => document.activeElement?.dataset.role === 'cancel')
      await page.waitForTimeout(250) // let the fade-in finish before the picture
      await browser.screenshot(`shell-confirm-${scheme}`)
      await page.keyboard.press('Tab')
      assert.equal(await page.evaluate(() => document.activeElement?.dataset.role), 'confirm')
      await page.keyboard.press('Tab')
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Close')
      await page.keyboard.press('Escape')
      assert.equal(await answered(), false)
      await dialog.waitFor({ state: 'detached' })
      assert.equal(await page.evaluate(() => document.activeElement?.textContent?.trim()), 'Web')

      await ask('info')
      await page.waitForFunction(() => document.activeElement?.dataset.role === 'confirm')
      await page.keyboard.press('Enter')
      assert.equal(await answered(), true)

      await ask('info')
      await dialog.waitFor()
      await page.mouse.click(8, 8)
      assert.equal(await answered(), false)
      assert.deepEqual(browser.pageErrors, [])
    })
  })
}
