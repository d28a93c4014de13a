// Toasts and confirmations in the desktop window, in both themes: raised through the
// test hooks of the test build, answered from the keyboard, captured for review.
import assert from 'node:assert/strict'
import { mkdir, writeFile } from 'node:fs/promises'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { startDesktop } from '../lib/desktop.mjs'
import { DEMO_ADDRESS, autologinPath, signIn } from '../lib/mailSession.mjs'
import { repoRoot, startService } from '../lib/service.mjs'

const artifacts = join(repoRoot, 'e2e', 'artifacts')

let desktop

before(async () => {
  desktop = await startDesktop()
})

after(async () => {
  await desktop?.stop()
})

async function openWithTheme(theme) {
  await desktop.session.navigate('quorvel://localhost/webmail/login')
  await desktop.session.waitForElement('#app > *')
  await desktop.session.execute('localStorage.setItem("quorvel.theme", arguments[0])', [theme])
  await desktop.session.navigate('quorvel://localhost/webmail/login')
  await desktop.session.waitForElement('[data-testid="toaster"]')
  const hooks = await desktop.session.execute('return Boolean(window.__quorvelTest)')
  assert.ok(hooks, 'the desktop test build carries the test hooks')
}

/** Waits for every transition to finish and two more frames to be painted, then saves the page. */
async function capture(name) {
  await waitUntil('return document.getAnimations().length === 0', 'the transitions to end')
  await desktop.session.executeAsync(
    'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()))',
  )
  await mkdir(artifacts, { recursive: true })
  await writeFile(join(artifacts, `${name}.png`), await desktop.session.screenshot())
}

const waitUntil = (script, what) => desktop.session.waitFor(script, { what, timeoutMs: 10_000 })

for (const theme of ['light', 'dark']) {
  describe(`toasts and confirmations in the ${theme} theme`, () => {
    before(async () => {
      await openWithTheme(theme)
    })

    test('the page follows the chosen theme', async () => {
      const dark = await desktop.session.execute('return document.documentElement.classList.contains("dark")')
      assert.equal(dark, theme === 'dark')
    })

    test('toasts stack, errors are alerts, and a closed toast leaves', async () => {
      await desktop.session.execute(`
        const { toasts } = window.__quorvelTest;
        toasts.clear?.();
        toasts.success('Draft saved', 'Quarterly report', 0);
        toasts.error('Send failed', 'Please try again', 0);`)
      await waitUntil('return document.querySelectorAll("[data-testid=toaster] .toast").length === 2', 'two toasts')
      const alert = await desktop.session.execute(
        'return document.querySelector("[data-testid=toaster] [role=alert]")?.innerText ?? ""',
      )
      assert.match(alert, /Send failed\s+Please try again/)
      await capture(`desktop-toasts-${theme}`)
      await desktop.session.execute(
        'document.querySelectorAll("[data-testid=toaster] button[aria-label=Close]").forEach((b) => b.click())',
      )
      await waitUntil('return document.querySelectorAll("[data-testid=toaster] .toast").length === 0', 'toasts to close')
    })

    test('a confirmation takes the focus and Escape answers it with false', async () => {
      await desktop.session.execute(`
        window.__answer = undefined;
        window.__quorvelTest.confirmation
          .confirmDelete('the draft "Quarterly report"')
          .then((answer) => { window.__answer = answer });`)
      await waitUntil('return document.activeElement?.closest("[role=alertdialog],[role=dialog]") !== null', 'focus in the dialog')
      await capture(`desktop-confirm-${theme}`)
      await desktop.session.execute(
        'document.activeElement.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))',
      )
      await waitUntil('return window.__answer === false', 'the confirmation to answer false')
    })
  })
}

describe('the interface language in the desktop window', () => {
  let service
  let german

  before(async () => {
    service = await startService()
    german = await startDesktop({ env: { LANG: 'de_DE.UTF-8', QUORVEL_API_BASE: service.baseUrl } })
  })
  after(async () => {
    await german?.stop()
    await service?.stop()
  })

  test('follows the language of the desktop session once a mailbox is open', async () => {
    const session = await signIn(service, DEMO_ADDRESS)
    await german.session.navigate(`quorvel://localhost${autologinPath(session)}`)
    const title = await german.session.waitFor(
      'return document.documentElement.lang === "de" && document.querySelector(".view-title")?.textContent.trim()',
      { what: 'the mail view in German' },
    )
    assert.equal(title, 'Posteingang')
  })
})
