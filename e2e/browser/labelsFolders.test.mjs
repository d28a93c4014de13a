// The Labels & folders settings page in Chromium against the local mail service: a label
// nested under another appears in the sidebar at once, a removal the service refuses is
// reported and the label stays, and a folder is created, renamed and deleted on the page.
import assert from 'node:assert/strict'
import { after, before, test } from 'node:test'
import { launchBrowser } from '../lib/browser.mjs'
import { startService } from '../lib/service.mjs'
import { DEMO_ADDRESS, addFault, autologinPath, clearFaults, folders, signIn } from '../lib/mailSession.mjs'

const UI_TIMEOUT_MS = 30_000

let service
let browser
let session

before(async () => {
  service = await startService()
  session = await signIn(service, DEMO_ADDRESS)
  browser = await launchBrowser()
  await browser.page.goto(`${service.baseUrl}${autologinPath(session)}`)
  await browser.page.locator('[data-message-id]').first().waitFor({ timeout: UI_TIMEOUT_MS })
  await browser.page.goto(`${service.baseUrl}/webmail?tool=settings&settingsSection=labels`)
  await browser.page.locator('.labels-folders-view').waitFor({ timeout: UI_TIMEOUT_MS })
})

after(async () => {
  await browser?.close()
  await service?.stop()
})

const labelRow = (page, slug) => page.locator(`[data-testid="label-row"][data-slug="${slug}"]`)

async function createLabel(page, name, parentLabel) {
  await page.locator('[data-testid="new-label"]').click()
  await page.locator('[data-testid="label-name-input"]').fill(name)
  if (parentLabel) await page.locator('[data-testid="label-parent"]').selectOption({ label: parentLabel })
  await page.locator('[data-testid="label-submit"]').click()
  await page.locator('[data-testid="label-form"]').waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })
}

async function folderPaths() {
  const answer = await folders(service, session)
  return (answer.data?.folders ?? answer.folders ?? []).map((folder) => folder.path)
}

async function waitForFolders(check) {
  const deadline = Date.now() + UI_TIMEOUT_MS
  let paths = []
  while (Date.now() < deadline) {
    paths = await folderPaths()
    if (check(paths)) return paths
    await new Promise((resolve) => setTimeout(resolve, 200))
  }
  assert.fail(`folders never matched: ${paths.join(', ')}`)
}

test('a label nested under another shows its parent on the page and appears in the sidebar at once', async () => {
  const { page } = browser
  await createLabel(page, 'Clients Parent')
  await createLabel(page, 'Acme Child', 'Clients Parent')
  assert.equal(await labelRow(page, 'acme-child').locator('[data-testid="label-place"]').innerText(), 'nested under Clients Parent')
  await page.locator('.sidebar-label[data-slug="acme-child"]').waitFor({ timeout: UI_TIMEOUT_MS })
})

test('a removal the service refuses is reported and the label stays', async () => {
  const { page } = browser
  await addFault(service, { method: 'DELETE', pathPrefix: `/api/mail/mailboxes/${encodeURIComponent(session.mailboxId)}/labels`, status: 503 })
  try {
    await labelRow(page, 'acme-child').locator('[data-testid="remove-label"]').click()
    await page.locator('[data-toast-type]', { hasText: 'Remove label' }).last().waitFor({ timeout: UI_TIMEOUT_MS })
  } finally {
    await clearFaults(service)
  }
  await labelRow(page, 'acme-child').waitFor({ timeout: UI_TIMEOUT_MS })
  await page.locator('.sidebar-label[data-slug="acme-child"]').waitFor({ timeout: UI_TIMEOUT_MS })
})

test('a folder is created, renamed and deleted on the page', async () => {
  const { page } = browser
  await page.locator('[data-testid="new-folder-name"]').fill('Page Folder')
  await page.locator('[data-testid="create-folder"]').click()
  const row = page.locator('[data-testid="folder-row"]', { hasText: 'Page Folder' })
  await row.waitFor({ timeout: UI_TIMEOUT_MS })
  await waitForFolders((paths) => paths.includes('Page Folder'))

  // Pressed from the keyboard: the page's last rows sit under the test build's floating preview switcher.
  await row.locator('[data-testid="rename-folder"]').press('Enter')
  await page.locator('[data-testid="rename-folder-input"]').fill('Renamed Folder')
  await page.locator('[data-testid="rename-folder-input"]').press('Enter')
  const renamed = page.locator('[data-testid="folder-row"]', { hasText: 'Renamed Folder' })
  await renamed.waitFor({ timeout: UI_TIMEOUT_MS })
  await waitForFolders((paths) => paths.includes('Renamed Folder') && !paths.includes('Page Folder'))

  await renamed.locator('[data-testid="delete-folder"]').press('Enter')
  await page.getByRole('button', { name: 'Delete folder' }).click()
  await renamed.waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })
  await waitForFolders((paths) => !paths.includes('Renamed Folder'))
})
