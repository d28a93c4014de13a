// Sign-in and the stored session in Chromium against the local mail service:
// signing in with a demo mailbox, staying signed in across reloads, adding the
// second demo mailbox, switching between them from the account sheet and
// signing out of one and of all from the account menu.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { launchBrowser } from '../lib/browser.mjs'
import { startService } from '../lib/service.mjs'

const DEMO = 'demo@quorvel.test'
const DEMO2 = 'demo2@quorvel.test'
const UI_TIMEOUT_MS = 20_000
const WIDE = { width: 1280, height: 800 }
const PHONE = { width: 390, height: 844 }

let service

before(async () => {
  service = await startService()
})

after(async () => {
  await service?.stop()
})

const byTestId = (page, id) => page.locator(`[data-testid="${id}"]`)

/** The session as the page has stored it. */
function storedSession(page) {
  return page.evaluate(() => {
    const accounts = JSON.parse(localStorage.getItem('webmail_accounts') ?? 'null')
    return {
      emails: Array.isArray(accounts) ? accounts.map((account) => account.email) : null,
      accounts,
      active: localStorage.getItem('webmail_active_email'),
      webmailToken: localStorage.getItem('webmail_token'),
      authToken: localStorage.getItem('auth_token'),
      user: JSON.parse(localStorage.getItem('webmail_user') ?? 'null'),
    }
  })
}

async function fillSignIn(page, email, password) {
  await byTestId(page, 'login-email').fill(email)
  await byTestId(page, 'login-password').fill(password)
  await byTestId(page, 'login-password').press('Enter')
}

function tokenOf(session, email) {
  return session.accounts.find((account) => account.email === email)?.token
}

/** The mail view as a phone shows it: the account menu is then a sheet of every account. */
async function openAsPhone(page) {
  await page.setViewportSize(PHONE)
  await page.goto(`${service.baseUrl}/webmail?shell=phone`)
  await accountButton(page).waitFor()
}

const accountButton = (page) => page.getByRole('button', { name: 'Account menu' })

/** Waits until the mail view shows the mailbox of `email` as the active one. */
async function mailViewOf(page, email) {
  await page.waitForFunction(
    (address) => document.querySelector('button[aria-label="Account menu"]')?.getAttribute('title') === address,
    email,
    { timeout: UI_TIMEOUT_MS },
  )
  assert.equal(await page.getByRole('heading', { name: 'Sign in to your mailbox' }).count(), 0)
}

describe('signing in and out in the browser', () => {
  let browser
  let page

  before(async () => {
    browser = await launchBrowser()
    page = browser.page
  })
  after(async () => {
    await browser?.close()
  })

  test('the root address leads to the sign-in page with the light logo', async () => {
    await page.goto(`${service.baseUrl}/`)
    await page.waitForURL(`${service.baseUrl}/webmail/login`)
    await page.getByRole('heading', { name: 'Sign in to your mailbox' }).waitFor()
    assert.equal(await byTestId(page, 'login-logo').getAttribute('src'), '/quorvel-mail-logo-light.svg')
    assert.equal(await byTestId(page, 'login-logo').evaluate((image) => image.naturalWidth > 0), true)
    assert.equal(await byTestId(page, 'login-submit').isDisabled(), true)
    assert.equal(await byTestId(page, 'provider-google').count(), 0)
    await browser.screenshot('session-sign-in-light')
  })

  test('a wrong password shows the service’s refusal and stores nothing', async () => {
    await fillSignIn(page, DEMO, `${service.password}-wrong`)
    const error = byTestId(page, 'login-error')
    await error.waitFor()
    assert.notEqual((await error.innerText()).trim(), '')
    assert.equal(page.url(), `${service.baseUrl}/webmail/login`)
    assert.equal((await storedSession(page)).emails, null)
    assert.equal(await byTestId(page, 'login-submit').isEnabled(), true)
  })

  test('signing in with the demo mailbox opens the mail view and stores the session', async () => {
    // The greeting is a passing notice; on a busy machine it may be gone before the
    // mail view has loaded, so every notice shown is noted as it appears.
    await page.evaluate(() => {
      const seen = (window.__seenToastTitles = [])
      new MutationObserver(() => {
        for (const toast of document.querySelectorAll('[data-toast-id] p')) {
          const title = toast.textContent.trim()
          if (!seen.includes(title)) seen.push(title)
        }
      }).observe(document.body, { childList: true, subtree: true })
    })
    await fillSignIn(page, DEMO, service.password)
    await page.waitForURL(`${service.baseUrl}/webmail`)
    await page.waitForFunction(() => window.__seenToastTitles.includes('Welcome'), null, { timeout: 60_000 })
    await mailViewOf(page, DEMO)

    const session = await storedSession(page)
    assert.deepEqual(session.emails, [DEMO])
    assert.equal(session.active, DEMO)
    assert.equal(session.webmailToken.split('.').length, 3)
    assert.equal(session.authToken, session.webmailToken)
    assert.equal(session.user.email, DEMO)
    assert.notEqual(session.user.mailboxId, '')
    assert.deepEqual(browser.pageErrors, [])
  })

  test('a reload and a fresh tab land on the mail view still signed in', async () => {
    const before = await storedSession(page)
    await page.reload()
    assert.equal(new URL(page.url()).pathname, '/webmail')
    await mailViewOf(page, DEMO)
    assert.deepEqual((await storedSession(page)).emails, before.emails)
    assert.equal((await storedSession(page)).authToken, before.authToken)

    const tab = await browser.context.newPage()
    try {
      await tab.goto(`${service.baseUrl}/`)
      await tab.waitForURL(`${service.baseUrl}/webmail`)
      await tab.goto(`${service.baseUrl}/webmail/login`)
      await tab.waitForURL(`${service.baseUrl}/webmail`)
    } finally {
      await tab.close()
    }
  })

  test('the second demo mailbox is added through the add-account page and becomes active', async () => {
    await page.goto(`${service.baseUrl}/webmail/login?add=1`)
    await byTestId(page, 'provider-quorvel').waitFor()
    assert.equal(await byTestId(page, 'provider-quorvel').getAttribute('aria-pressed'), 'true')
    assert.equal(await byTestId(page, 'login-cancel').getAttribute('title'), 'Cancel and go back')
    await browser.screenshot('session-add-account')

    await fillSignIn(page, DEMO2, service.password)
    await page.waitForURL(`${service.baseUrl}/webmail`)
    await mailViewOf(page, DEMO2)
    const session = await storedSession(page)
    assert.deepEqual(session.emails, [DEMO, DEMO2])
    assert.equal(session.active, DEMO2)
    assert.equal(session.authToken, tokenOf(session, DEMO2))
    assert.notEqual(tokenOf(session, DEMO), tokenOf(session, DEMO2))
  })

  test('switching from the account sheet makes the other mailbox active', async () => {
    await openAsPhone(page)
    try {
      await accountButton(page).click()
      await Promise.all([
        page.waitForEvent('load'),
        page.locator(`.account-sheet [data-email="${DEMO}"]`).click(),
      ])
      await mailViewOf(page, DEMO)
    } finally {
      await page.setViewportSize(WIDE)
    }
    const session = await storedSession(page)
    assert.equal(session.active, DEMO)
    assert.equal(session.authToken, tokenOf(session, DEMO))
    assert.deepEqual(session.emails, [DEMO, DEMO2])
  })

  test('signing out of the active mailbox keeps the other one signed in', async () => {
    await page.goto(`${service.baseUrl}/webmail`)
    await mailViewOf(page, DEMO)
    await accountButton(page).click()
    await Promise.all([page.waitForEvent('load'), page.locator('[data-action="sign-out"]').click()])
    await mailViewOf(page, DEMO2)
    const session = await storedSession(page)
    assert.deepEqual(session.emails, [DEMO2])
    assert.equal(session.active, DEMO2)
    assert.equal(session.authToken, tokenOf(session, DEMO2))
  })

  test('signing out of all clears the session and the mailbox databases', async () => {
    const { mailboxId } = (await storedSession(page)).user
    await page.evaluate(
      (name) =>
        new Promise((done, fail) => {
          const request = indexedDB.open(name)
          request.onsuccess = () => {
            request.result.close()
            done()
          }
          request.onerror = () => fail(request.error)
        }),
      `quorvel-mail-${mailboxId}`,
    )
    await openAsPhone(page)
    try {
      await accountButton(page).click()
      await Promise.all([
        page.waitForURL(`${service.baseUrl}/webmail/login`),
        page.locator('.account-sheet [data-action="sign-out-all"]').click(),
      ])
    } finally {
      await page.setViewportSize(WIDE)
    }
    assert.deepEqual(await storedSession(page), {
      emails: null,
      accounts: null,
      active: null,
      webmailToken: null,
      authToken: null,
      user: null,
    })
    await page.waitForFunction(async () => {
      const names = (await indexedDB.databases()).map((database) => database.name)
      return !names.some((name) => name.startsWith('quorvel-mail-'))
    })
    await page.goto(`${service.baseUrl}/webmail`)
    await page.waitForURL(`${service.baseUrl}/webmail/login`)
    assert.deepEqual(browser.pageErrors, [])
  })
})

describe('the sign-in page in the dark theme', () => {
  test('shows the dark logo and keeps the form usable from the keyboard', async () => {
    const browser = await launchBrowser({ colorScheme: 'dark' })
    try {
      const { page } = browser
      await page.goto(`${service.baseUrl}/webmail/login`)
      await page.getByRole('heading', { name: 'Sign in to your mailbox' }).waitFor()
      assert.equal(await byTestId(page, 'login-logo').getAttribute('src'), '/quorvel-mail-logo-dark.svg')

      await page.getByLabel('Email Address').focus()
      await page.keyboard.type(DEMO)
      await page.keyboard.press('Tab')
      await page.keyboard.type('not-the-password')
      await page.keyboard.press('Tab')
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('title')), 'Show password')
      await page.keyboard.press('Enter')
      assert.equal(await byTestId(page, 'login-password').getAttribute('type'), 'text')
      await page.getByRole('button', { name: 'Forgot password?' }).click()
      await byTestId(page, 'login-forgot-notice').waitFor()
      await browser.screenshot('session-sign-in-dark')
    } finally {
      await browser.close()
    }
  })
})
