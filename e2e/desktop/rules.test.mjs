// Rules in the desktop window (the host's automation build under Xvfb, driven through
// WebKitWebDriver) against the local mail service: the address opens the Rules page, a rule
// built in words sorts the next mail from demo2 into Archive with a label, the Advanced page
// shows the generated script, a hand rule saved acts, a broken one shows the compiler's line,
// and a save that fails keeps the edit.
import assert from 'node:assert/strict'
import { after, before, test } from 'node:test'
import { startDesktop } from '../lib/desktop.mjs'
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
import { startService } from '../lib/service.mjs'

const APP = 'quorvel://localhost'

let service
let desktop
let session
let secondSession

before(async () => {
  service = await startService()
  session = await signIn(service, DEMO_ADDRESS)
  secondSession = await signIn(service, SECOND_DEMO_ADDRESS)
  desktop = await startDesktop({ env: { QUORVEL_API_BASE: service.baseUrl } })
  await desktop.session.setWindowRect({ width: 1400, height: 900 })
  await desktop.session.navigate(`${APP}${autologinPath(session)}`)
  await waitInPage('return document.querySelectorAll("[data-message-id]").length > 0', 'the Inbox rows')
})

after(async () => {
  await desktop?.stop()
  await service?.stop()
})

function waitInPage(script, what, args = [], timeoutMs = 30_000) {
  return desktop.session.waitFor(script, { args, what, timeoutMs })
}

function run(script, args = []) {
  return desktop.session.execute(script, args)
}

const CLICK_BUTTON = `
  const [text] = arguments
  const button = [...document.querySelectorAll('button')].find((candidate) => candidate.textContent.trim() === text)
  if (!button) return false
  button.click()
  return true
`

/** Puts a whole script into the editor the way the page hears typing: the value, then an input event. */
const FILL_EDITOR = `
  const field = document.querySelector('textarea.sieve-script')
  field.value = arguments[0]
  field.dispatchEvent(new Event('input', { bubbles: true }))
`

const editorText = () => run('return document.querySelector("textarea.sieve-script").value')

async function clickButton(text) {
  await waitInPage(CLICK_BUTTON, `the button "${text}"`, [text])
}

/** A notice with the title; `shownBefore` lists notices that do not count (they may be gone by now). */
function toastWith(title, shownBefore = []) {
  return waitInPage(
    `const found = [...document.querySelectorAll('[data-toast-type]')].filter(
       (toast) => toast.textContent.includes(arguments[0]) && !arguments[1].includes(toast.dataset.toastId))
     return found.length > 0 ? found[0].textContent : ''`,
    `the toast "${title}"`,
    [title, shownBefore],
  )
}

const shownToasts = () => run(`return [...document.querySelectorAll('[data-toast-id]')].map((toast) => toast.dataset.toastId)`)

async function openSection(section) {
  await desktop.session.navigate(`${APP}/webmail?tool=settings&settingsSection=${section}`)
  await waitInPage('return document.querySelector(".settings-page")?.dataset.page === arguments[0]', `the ${section} page`, [section])
}

test('the address opens the Rules page, and a rule built in words sorts the next mail from demo2', async () => {
  await openSection('rules')
  await waitInPage('return Boolean(document.querySelector(".rules-view"))', 'the Rules page')
  assert.equal(await run('return document.querySelector(".settings-nav-item[aria-current=page]").textContent.trim()'), 'Rules')

  await clickButton('+ New rule')
  await waitInPage('return Boolean(document.querySelector("[data-field=from]"))', 'the rule builder')
  await desktop.session.typeInto('[data-field="from"]', SECOND_DEMO_ADDRESS)
  await clickButton('Next: actions')
  await waitInPage(
    'return document.querySelector("[data-field=label]")?.options.length > 1',
    'the label menu',
  )
  await run('document.querySelector("[data-field=skipInbox]").click()')
  await run(
    `const menu = document.querySelector('[data-field=label]')
     menu.value = [...menu.options].find((option) => option.textContent.trim() === arguments[0]).value
     menu.dispatchEvent(new Event('change', { bubbles: true }))`,
    [RULE_LABEL.name],
  )
  await clickButton('Create rule')
  const line = await waitInPage(
    'const row = document.querySelector(".rule-row"); return row && !document.querySelector(".filter-builder") ? row.textContent : ""',
    'the new rule in the list',
  )
  assert.match(line, new RegExp(`from: ${SECOND_DEMO_ADDRESS.replace('.', '\\.')}`))
  assert.match(line, new RegExp(`skip the inbox, apply label ${RULE_LABEL.slug}`))

  const subject = `Sorted in the window ${Date.now()}`
  await sendFromSecondDemo(service, secondSession, subject)
  const landed = await waitForLanding(service, session, 'Archive', subject)
  assert.equal(landed.alsoInInbox, false)
  assert.ok(labelsOf(landed.message).includes(RULE_LABEL.slug))
})

test('the Advanced page shows the script; a hand rule acts, a broken one shows the compiler line, a failed save keeps the edit', async () => {
  await openSection('advanced')
  const generated = await waitInPage(
    'const text = document.querySelector("textarea.sieve-script")?.value ?? ""; return text.includes(arguments[0]) ? text : ""',
    'the generated script',
    [SECOND_DEMO_ADDRESS],
  )

  await run(FILL_EDITOR, [withHandRule(generated)])
  await waitInPage('return Boolean(document.querySelector(".sieve-ok"))', 'the check passing')
  await clickButton('Save script')
  await toastWith('Sieve script saved')
  await deliverFromOutside(service, HAND_RULE_SUBJECT)
  const handled = await waitForLanding(service, session, HAND_RULE_FOLDER, HAND_RULE_SUBJECT)
  assert.equal(handled.alsoInInbox, false)

  await run(FILL_EDITOR, [BROKEN_SCRIPT])
  await clickButton('Save script')
  const refusal = await toastWith('Failed to save Sieve script')
  assert.match(refusal, /\b2\b/, `the compiler's message names line 2: ${refusal}`)
  assert.equal(await editorText(), BROKEN_SCRIPT)

  const edited = `${withHandRule(generated)}# kept while the service is down\n`
  await run(FILL_EDITOR, [edited])
  await addFault(service, { method: 'PUT', pathPrefix: `/api/mail/mailboxes/${session.mailboxId}/sieve`, status: 503 })
  try {
    const before = await shownToasts()
    await clickButton('Save script')
    await toastWith('Failed to save Sieve script', before)
    assert.equal(await editorText(), edited)
  } finally {
    await clearFaults(service)
  }
})
