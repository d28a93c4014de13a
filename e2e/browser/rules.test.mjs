// Rules in Chromium against the local mail service: the settings frame opened on the Rules
// page from the address, a rule built in words that sorts the next mail from demo2 into
// Archive with a label, the generated Sieve script on the Advanced page with a hand rule that
// acts and a broken one refused with the compiler's line, a save that fails keeping the edit,
// a search turned into a rule, and the export taken into demo2 listing the same rules.
import assert from 'node:assert/strict'
import { readFile } from 'node:fs/promises'
import { after, before, test } from 'node:test'
import { launchBrowser } from '../lib/browser.mjs'
import { startService } from '../lib/service.mjs'
import { DEMO_ADDRESS, SECOND_DEMO_ADDRESS, addFault, autologinPath, clearFaults, signIn } from '../lib/mailSession.mjs'
import {
  BROKEN_SCRIPT,
  HAND_RULE_FOLDER,
  HAND_RULE_SUBJECT,
  RULE_LABEL,
  deliverFromOutside,
  labelsOf,
  sendFromSecondDemo,
  waitForLanding,
  withHandRule,
} from '../lib/rulesMail.mjs'

const UI_TIMEOUT_MS = 30_000

let service
let browser
let session
let secondSession

before(async () => {
  service = await startService()
  session = await signIn(service, DEMO_ADDRESS)
  secondSession = await signIn(service, SECOND_DEMO_ADDRESS)
  browser = await launchBrowser()
  await browser.page.goto(`${service.baseUrl}${autologinPath(session)}`)
  await browser.page.locator('[data-message-id]').first().waitFor({ timeout: UI_TIMEOUT_MS })
})

after(async () => {
  await browser?.close()
  await service?.stop()
})

function openSection(page, section) {
  return page.goto(`${service.baseUrl}/webmail?tool=settings&settingsSection=${section}`)
}

async function toast(page, title) {
  const found = page.locator('[data-toast-type]', { hasText: title }).last()
  await found.waitFor({ timeout: UI_TIMEOUT_MS })
  return found.innerText()
}

const ruleLines = (page) =>
  page.locator('.rule-row').evaluateAll((rows) =>
    rows.map((row) => `${row.querySelector('.rule-when')?.textContent?.trim()} → ${row.querySelector('.rule-then')?.textContent?.trim()}`),
  )

test('the address opens the Rules page, and a rule built in words sorts the next mail from demo2', async () => {
  const { page } = browser
  await openSection(page, 'rules')
  await page.locator('.rules-view').waitFor({ timeout: UI_TIMEOUT_MS })
  assert.equal(await page.locator('.settings-nav-item[aria-current="page"]').innerText(), 'Rules')

  await page.getByRole('button', { name: '+ New rule' }).click()
  await page.locator('[data-field="from"]').fill(SECOND_DEMO_ADDRESS)
  await page.getByRole('button', { name: 'Next: actions' }).click()
  await page.locator('[data-field="skipInbox"]').check()
  await page.locator('[data-field="label"]').selectOption({ label: RULE_LABEL.name })
  await page.getByRole('button', { name: 'Create rule' }).click()
  await page.locator('.filter-builder').waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })
  assert.deepEqual(await ruleLines(page), [`from: ${SECOND_DEMO_ADDRESS} → skip the inbox, apply label ${RULE_LABEL.slug}`])

  const subject = `Sorted by a rule ${Date.now()}`
  await sendFromSecondDemo(service, secondSession, subject)
  const landed = await waitForLanding(service, session, 'Archive', subject)
  assert.equal(landed.alsoInInbox, false, 'the sorted message must not stay in the Inbox')
  assert.ok(labelsOf(landed.message).includes(RULE_LABEL.slug), `labels: ${JSON.stringify(landed.message)}`)
})

test('the Advanced page shows the script; a hand rule acts, a broken one shows the compiler line, a failed save keeps the edit', async () => {
  const { page } = browser
  await openSection(page, 'advanced')
  const editor = page.locator('textarea.sieve-script')
  await page.waitForFunction(() => document.querySelector('textarea.sieve-script')?.value.includes('demo2@quorvel.test'), null, {
    timeout: UI_TIMEOUT_MS,
  })
  const generated = await editor.inputValue()
  assert.match(generated, /fileinto/)

  await editor.fill(withHandRule(generated))
  await page.locator('.sieve-ok').waitFor({ timeout: UI_TIMEOUT_MS })
  await page.getByRole('button', { name: 'Save script' }).click()
  await toast(page, 'Sieve script saved')
  await page.locator('.last-saved', { hasText: 'Last saved just now' }).waitFor({ timeout: UI_TIMEOUT_MS })
  await deliverFromOutside(service, HAND_RULE_SUBJECT)
  const handled = await waitForLanding(service, session, HAND_RULE_FOLDER, HAND_RULE_SUBJECT)
  assert.equal(handled.alsoInInbox, false)

  await editor.fill(BROKEN_SCRIPT)
  await page.getByRole('button', { name: 'Save script' }).click()
  const refusal = await toast(page, 'Failed to save Sieve script')
  assert.match(refusal, /\b2\b/, `the compiler's message names line 2: ${refusal}`)
  assert.equal(await editor.inputValue(), BROKEN_SCRIPT)

  await page.getByRole('button', { name: 'Reset to generated' }).click()
  await toast(page, 'Sieve reloaded')
  assert.match(await editor.inputValue(), new RegExp(HAND_RULE_SUBJECT))

  const edited = `${await editor.inputValue()}\n# kept while the service is down\n`
  await editor.fill(edited)
  await addFault(service, { method: 'PUT', pathPrefix: `/api/mail/mailboxes/${session.mailboxId}/sieve`, status: 503 })
  try {
    // The refusal above may still be on screen or already gone: wait for a new notice.
    const shown = await page.locator('[data-toast-id]').evaluateAll((toasts) => toasts.map((toast) => toast.dataset.toastId))
    await page.getByRole('button', { name: 'Save script' }).click()
    await page.waitForFunction(
      (before) =>
        [...document.querySelectorAll('[data-toast-type="error"][data-toast-id]')].some(
          (toast) => !before.includes(toast.dataset.toastId) && toast.textContent.includes('Failed to save Sieve script'),
        ),
      shown,
      { timeout: UI_TIMEOUT_MS },
    )
    assert.equal(await editor.inputValue(), edited)
  } finally {
    await clearFaults(service)
  }
})

test('"+ New filter" in the search options opens the rule builder filled from the search form', async () => {
  const { page } = browser
  await page.goto(`${service.baseUrl}/webmail`)
  await page.locator('.list-search .search-options').click()
  await page.locator('.advanced-search [data-field="from"]').fill('ann@lee.test')
  await page.locator('.advanced-search [data-field="hasAttachment"]').check()
  await page.getByRole('button', { name: '+ New filter' }).click()
  await page.locator('.filter-builder').waitFor({ timeout: UI_TIMEOUT_MS })
  assert.equal(await page.locator('.filter-builder [data-field="from"]').inputValue(), 'ann@lee.test')
  assert.equal(await page.locator('.filter-builder [data-field="hasAttachment"]').isChecked(), true)
  await page.locator('.filter-builder .builder-close').click()
  await page.locator('.filter-builder').waitFor({ state: 'detached', timeout: UI_TIMEOUT_MS })
})

test('the export taken into demo2 lists the same rules there', async () => {
  const { page } = browser
  await openSection(page, 'rules')
  await page.locator('.rule-row').first().waitFor({ timeout: UI_TIMEOUT_MS })
  const demoRules = await ruleLines(page)

  await openSection(page, 'data')
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: UI_TIMEOUT_MS }), page.locator('.export-rules').click()])
  assert.equal(download.suggestedFilename(), 'mailFilters.xml')
  const exported = await download.path()
  assert.match(await readFile(exported, 'utf8'), /<\?xml|</)

  const second = await launchBrowser()
  try {
    await second.page.goto(`${service.baseUrl}${autologinPath(secondSession)}`)
    await second.page.waitForURL((url) => !url.search.includes('autologin'), { timeout: UI_TIMEOUT_MS })
    await second.page.goto(`${service.baseUrl}/webmail?tool=settings&settingsSection=data`)
    await second.page.locator('input[data-field="rulesFile"]').setInputFiles(exported)
    await second.page.locator('.import-status', { hasText: 'Rules imported' }).waitFor({ timeout: UI_TIMEOUT_MS })
    await second.page.locator('.settings-nav-item[data-key="rules"]').click()
    await second.page.locator('.rule-row').first().waitFor({ timeout: UI_TIMEOUT_MS })
    assert.deepEqual(await ruleLines(second.page), demoRules)
  } finally {
    await second.close()
  }

  // A file that is not a rules export is refused with the service's reason, and nothing is queued.
  await page.locator('input[data-field="rulesFile"]').setInputFiles({ name: 'notes.xml', mimeType: 'text/xml', buffer: Buffer.from('<notes/>') })
  const failure = page.locator('.import-status', { hasText: 'Import failed' })
  await failure.waitFor({ timeout: UI_TIMEOUT_MS })
  assert.match(await failure.innerText(), /^Import failed: .+/)
  assert.deepEqual(browser.pageErrors, [])
})
