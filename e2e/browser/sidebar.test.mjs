// The folder sidebar, the account rail and the phone tab bar in Chromium against the local
// mail service, in the "classic" layout: the folder counts, creating a folder, renaming it,
// dragging a conversation into it and deleting it, each checked against the service; a label
// recoloured and chosen; the window narrowed to a phone's width; then the page as the phone
// preview opens it, with the drawer and the tab bar; screenshots in both themes.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { launchBrowser } from '../lib/browser.mjs'
import { DEMO_ADDRESS, autologinPath, folders, folderUnread, messages, signIn } from '../lib/mailSession.mjs'
import { startService } from '../lib/service.mjs'

const UI_TIMEOUT_MS = 20_000
const CREATED = 'Sidebar Trip 2024'
const RENAMED = 'Old  Receipts'

let service
let session

before(async () => {
  service = await startService()
  session = await signIn(service, DEMO_ADDRESS)
})

after(async () => {
  await service?.stop()
})

/** Signs in with the "classic" layout chosen; `phone` opens the page as the phone preview frame does. */
async function openClassic({ colorScheme = 'light', viewport, phone = false } = {}) {
  const browser = await launchBrowser({ colorScheme, viewport })
  await browser.page.addInitScript(() => localStorage.setItem('quorvel.desktopLayout', 'classic'))
  await browser.page.goto(`${service.baseUrl}${autologinPath(session)}${phone ? '&shell=phone' : ''}`)
  await browser.page.waitForSelector('.message-list .message-row', { timeout: UI_TIMEOUT_MS })
  return browser
}

/** The user's own folders as the service lists them: path → total. */
async function serviceFolders() {
  const { folders: list } = await folders(service, session)
  const system = new Set(['inbox', 'sent', 'drafts', 'junk', 'spam', 'trash', 'archive'])
  return new Map(list.filter((folder) => !system.has(folder.path.toLowerCase())).map((folder) => [folder.path, folder.totalCount]))
}

function sidebarRow(page, slug) {
  return page.locator(`.mail-folder-sidebar .sidebar-folder[data-slug="${slug}"]`)
}

async function lastToast(page) {
  const toast = page.locator('.toast').last()
  await toast.waitFor({ timeout: UI_TIMEOUT_MS })
  return (await toast.innerText()).replace(/\s+/g, ' ').trim()
}

async function until(check, message) {
  const deadline = Date.now() + UI_TIMEOUT_MS
  while (!(await check())) {
    if (Date.now() > deadline) assert.fail(message)
    await new Promise((resolve) => setTimeout(resolve, 150))
  }
}

describe('folder sidebar in the classic layout', () => {
  let browser

  before(async () => {
    browser = await openClassic({ viewport: { width: 1400, height: 900 } })
  })
  after(async () => {
    await browser?.close()
  })

  test('shows the rail, the system folders and the service\'s counts', async () => {
    const { page } = browser
    assert.equal(await page.locator('.accounts-tree').count(), 0, 'the browser layouts have no account tree')
    assert.equal(await page.locator('.mail-nav-rail .rail-account').count(), 1)
    const slugs = await page.$$eval('.sidebar-system-folders .sidebar-folder', (rows) => rows.map((row) => row.dataset.slug))
    assert.deepEqual(slugs, ['inbox', 'sent', 'drafts', 'scheduled', 'spam', 'trash', 'archive'])

    const unread = await folderUnread(service, session)
    assert.ok(unread > 0, 'the demo Inbox has unread mail')
    await page.waitForFunction(
      (count) => document.querySelector('.sidebar-folder[data-slug="inbox"] .sidebar-unread')?.textContent.trim() === String(count),
      unread,
      { timeout: UI_TIMEOUT_MS },
    )
    assert.equal(await page.locator('.sidebar-unread').count(), 1, 'only the Inbox carries a badge')
    assert.equal(await page.locator('.rail-account .rail-unread').innerText(), unread > 99 ? '99+' : String(unread))

    for (const [path, total] of await serviceFolders()) {
      const row = page.locator('.mail-folder-sidebar [data-section="folders"] .sidebar-folder', { hasText: path })
      if ((await row.count()) === 0) continue // beyond the first seven
      const count = row.locator('.sidebar-count')
      assert.equal(total > 0 ? await count.innerText() : await count.count(), total > 0 ? String(total) : 0, path)
    }
    assert.match(await page.locator('.storage-line').innerText(), /^\d+(\.\d)? [KMGT]?B of \d+(\.\d)? [KMGT]?B$/)
    await browser.screenshot('sidebar-classic-light')
  })

  test('creates a folder, renames it, takes a conversation dropped on it and deletes it', async () => {
    const { page } = browser

    await page.click('[data-section="folders"] .sidebar-section-create')
    const field = page.locator('[data-section="folders"] .sidebar-name-field')
    await field.fill(CREATED)
    await field.press('Enter')
    await sidebarRow(page, 'sidebar-trip-2024').waitFor({ timeout: UI_TIMEOUT_MS })
    assert.equal(await lastToast(page), `Folder created ${CREATED}`)
    assert.ok((await serviceFolders()).has(CREATED), 'the service has the new folder')

    await sidebarRow(page, 'sidebar-trip-2024').hover()
    await sidebarRow(page, 'sidebar-trip-2024').locator('.folder-rename').click()
    const rename = page.locator('[data-section="folders"] .sidebar-name-field')
    assert.equal(await rename.inputValue(), CREATED)
    await rename.fill(RENAMED)
    await rename.press('Enter')
    await sidebarRow(page, 'old-receipts').waitFor({ timeout: UI_TIMEOUT_MS })
    assert.equal(await sidebarRow(page, 'sidebar-trip-2024').count(), 0)
    const afterRename = await serviceFolders()
    assert.ok(afterRename.has(RENAMED) && !afterRename.has(CREATED), 'the service renamed the folder')

    // Drag the newest Inbox conversation by its handle onto the folder.
    const { messages: inbox } = await messages(service, session, 'INBOX')
    const inboxTotal = inbox.length
    const firstRow = page.locator('.message-list .message-row').first()
    const subject = (await firstRow.locator('.row-subject').innerText()).trim()
    await firstRow.hover()
    await firstRow.locator('.drag-handle').dragTo(sidebarRow(page, 'old-receipts'))
    await until(async () => ((await serviceFolders()).get(RENAMED) ?? 0) > 0, 'the dropped conversation reached the folder')
    const moved = (await messages(service, session, RENAMED)).messages
    assert.ok(moved.some((message) => message.subject.trim() === subject), `"${subject}" is in the folder`)
    assert.ok((await messages(service, session, 'INBOX')).messages.length < inboxTotal, 'the Inbox lost it')
    assert.match(await lastToast(page), /^Moved to Old Receipts/)
    const total = (await serviceFolders()).get(RENAMED)
    await page.waitForFunction(
      (count) => document.querySelector('.sidebar-folder[data-slug="old-receipts"] .sidebar-count')?.textContent.trim() === String(count),
      total,
      { timeout: UI_TIMEOUT_MS },
    )

    // Dragging onto Drafts is refused: no highlight, nothing moves.
    const before = (await messages(service, session, 'INBOX')).messages.length
    await page.locator('.message-list .message-row').first().hover()
    await page.locator('.message-list .message-row').first().locator('.drag-handle').dragTo(sidebarRow(page, 'drafts'))
    await new Promise((resolve) => setTimeout(resolve, 500))
    assert.equal((await messages(service, session, 'INBOX')).messages.length, before)

    await sidebarRow(page, 'old-receipts').hover()
    await sidebarRow(page, 'old-receipts').locator('.folder-delete').click()
    const dialog = page.locator('.confirm-box')
    await dialog.waitFor({ timeout: UI_TIMEOUT_MS })
    assert.match(await dialog.innerText(), /Delete folder\?/)
    assert.match(await dialog.innerText(), /The folder "Old\s+Receipts" and its messages will be removed\./)
    await dialog.locator('[data-role="confirm"]').click()
    await until(async () => (await sidebarRow(page, 'old-receipts').count()) === 0, 'the folder left the sidebar')
    assert.equal(await lastToast(page), 'Folder deleted Old Receipts')
    assert.ok(!(await serviceFolders()).has(RENAMED), 'the service deleted the folder')
  })

  test('chooses a label from the sidebar, which searches its mail', async () => {
    const { page } = browser
    await page.click('[data-section="labels"] .sidebar-section-create')
    const field = page.locator('[data-section="labels"] .sidebar-name-field')
    await field.fill('Sidebar Label')
    await field.press('Enter')
    const row = page.locator('.sidebar-label[data-slug="sidebar-label"]')
    await row.waitFor({ timeout: UI_TIMEOUT_MS })
    await row.hover()
    await row.locator('.label-color').click()
    await page.locator('.label-swatch[data-color="#a142f4"]').click()
    await page.waitForFunction(
      () => getComputedStyle(document.querySelector('.sidebar-label[data-slug="sidebar-label"] .label-dot')).backgroundColor === 'rgb(161, 66, 244)',
      null,
      { timeout: UI_TIMEOUT_MS },
    )
    await row.locator('.sidebar-label-button').click()
    await page.waitForFunction(() => document.querySelector('.sidebar-label[data-slug="sidebar-label"] [aria-current="page"]'), null, {
      timeout: UI_TIMEOUT_MS,
    })
    // Back to the Inbox leaves the label.
    await sidebarRow(page, 'inbox').locator('button').click()
    await page.waitForFunction(() => !document.querySelector('.sidebar-label [aria-current="page"]'), null, { timeout: UI_TIMEOUT_MS })
  })

  test('folds the whole sidebar from the rail and keeps it folded after a reload', async () => {
    const { page } = browser
    await page.click('.rail-toggle-sidebar')
    await page.waitForSelector('.mail-folder-sidebar', { state: 'detached' })
    await page.reload()
    await page.waitForSelector('.mail-nav-rail', { timeout: UI_TIMEOUT_MS })
    assert.equal(await page.locator('.mail-folder-sidebar').count(), 0)
    await page.click('.rail-toggle-sidebar')
    await page.waitForSelector('.mail-folder-sidebar', { timeout: UI_TIMEOUT_MS })
  })

  test('narrowed to a phone\'s width, trades the rail and the column for the drawer and the tab bar', async () => {
    const { page } = browser
    await page.setViewportSize({ width: 420, height: 860 })
    await page.waitForSelector('.mail-bottom-nav', { timeout: UI_TIMEOUT_MS })
    assert.equal(await page.locator('.mail-nav-rail').count(), 0)
    assert.equal(await page.locator('.mail-folder-sidebar').count(), 0)
    await page.click('.mail-bottom-nav [data-tab="mail"]')
    await page.waitForSelector('.mail-folder-sidebar[role="dialog"]', { timeout: UI_TIMEOUT_MS })
    await page.keyboard.press('Escape')
    await page.waitForSelector('.mail-folder-sidebar', { state: 'detached', timeout: UI_TIMEOUT_MS })
    await page.setViewportSize({ width: 1400, height: 900 })
    await page.waitForSelector('.mail-nav-rail', { timeout: UI_TIMEOUT_MS })
    assert.equal(await page.locator('.mail-bottom-nav').count(), 0)
  })
})

describe('folder sidebar on a phone-sized screen', () => {
  test('the tab bar opens the drawer, a folder closes it, tools come and go', async () => {
    const browser = await openClassic({ viewport: { width: 390, height: 844 }, phone: true })
    try {
      const { page } = browser
      assert.equal(await page.locator('.mail-nav-rail').count(), 0)
      assert.equal(await page.locator('.mail-folder-sidebar').count(), 0)
      await page.click('.mail-bottom-nav [data-tab="mail"]')
      await page.waitForSelector('.mail-folder-sidebar[role="dialog"]', { timeout: UI_TIMEOUT_MS })
      await page.waitForTimeout(250)
      await browser.screenshot('sidebar-phone-drawer-light')
      assert.deepEqual(await page.$$eval('.sidebar-tool', (tools) => tools.map((tool) => tool.textContent.trim())), [
        'Calendar',
        'Contacts',
        'Settings',
      ])
      await sidebarRow(page, 'sent').locator('button').click()
      await page.waitForSelector('.mail-folder-sidebar', { state: 'detached', timeout: UI_TIMEOUT_MS })
      await page.waitForFunction(() => location.search.includes('folder=sent'), null, { timeout: UI_TIMEOUT_MS })

      // The top bar's menu opens it too, and the backdrop closes it.
      await page.click('.mail-top-bar button[aria-label="Menu"]')
      await page.waitForSelector('.sidebar-backdrop', { timeout: UI_TIMEOUT_MS })
      await page.mouse.click(380, 400)
      await page.waitForSelector('.mail-folder-sidebar', { state: 'detached', timeout: UI_TIMEOUT_MS })

      await page.click('.mail-bottom-nav [data-tab="contacts"]')
      await page.waitForSelector('.webmail-contacts', { timeout: UI_TIMEOUT_MS })
      assert.equal(await page.getAttribute('.mail-bottom-nav [data-tab="contacts"]', 'aria-current'), 'page')
      await page.click('.mail-bottom-nav [data-tab="mail"]')
      await page.waitForSelector('.webmail-contacts', { state: 'detached', timeout: UI_TIMEOUT_MS })
      await page.waitForFunction(() => !location.search.includes('folder='), null, { timeout: UI_TIMEOUT_MS })
      assert.equal(await page.locator('.mail-folder-sidebar').count(), 0, 'going back to the mail does not open the drawer')
      assert.deepEqual(browser.pageErrors, [])
    } finally {
      await browser.close()
    }
  })
})

describe('folder sidebar in the dark theme', () => {
  test('draws the sidebar and the phone drawer dark', async () => {
    const wide = await openClassic({ colorScheme: 'dark', viewport: { width: 1400, height: 900 } })
    try {
      assert.equal(await wide.page.evaluate(() => document.documentElement.classList.contains('dark')), true)
      assert.equal(await wide.page.getAttribute('.sidebar-logo', 'src'), '/quorvel-mail-logo-dark.svg')
      await wide.page.locator('.rail-account').first().hover()
      await wide.page.waitForSelector('.rail-account-card', { timeout: UI_TIMEOUT_MS })
      await wide.screenshot('sidebar-classic-dark')
    } finally {
      await wide.close()
    }
    const phone = await openClassic({ colorScheme: 'dark', viewport: { width: 390, height: 844 }, phone: true })
    try {
      await phone.page.click('.mail-bottom-nav [data-tab="mail"]')
      await phone.page.waitForSelector('.mail-folder-sidebar[role="dialog"]', { timeout: UI_TIMEOUT_MS })
      await phone.page.waitForTimeout(250)
      await phone.screenshot('sidebar-phone-drawer-dark')
    } finally {
      await phone.close()
    }
  })
})
