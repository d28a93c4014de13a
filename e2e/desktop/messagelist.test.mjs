// The message list in the desktop window (the host's automation build under Xvfb, driven
// through WebKitWebDriver) against the local mail service: the table's sort, column widths
// and order surviving a reload; "Next" past the loaded mail asking the service for more and
// turning the page; a shift-selected range archived with the selection toolbar.
import assert from 'node:assert/strict'
import { mkdir, writeFile } from 'node:fs/promises'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { ELEMENT, startDesktop } from '../lib/desktop.mjs'
import { DEMO_ADDRESS, autologinPath, deliverBulk, messages, signIn } from '../lib/mailSession.mjs'
import { repoRoot, startService } from '../lib/service.mjs'

const APP = 'quorvel://localhost'
const UI_TIMEOUT_MS = 20_000
const BULK_COUNT = 230
const SHIFT = '\uE008'
const sleep = (ms) => new Promise((done) => setTimeout(done, ms))

let service
let desktop
let session

before(async () => {
  service = await startService()
  session = await signIn(service, DEMO_ADDRESS)
  desktop = await startDesktop({ env: { QUORVEL_API_BASE: service.baseUrl } })
  await desktop.session.setWindowRect({ width: 1400, height: 900 })
})

after(async () => {
  await desktop?.stop()
  await service?.stop()
})

const waitInPage = (script, args = [], what = script) => desktop.session.waitFor(script, { args, what })

function run(script, args = []) {
  return desktop.session.execute(script, args)
}

async function element(selector) {
  const found = await desktop.session.command('POST', '/element', { using: 'css selector', value: selector })
  return { [ELEMENT]: found[ELEMENT] }
}

/** Real pointer input through WebDriver actions; released afterwards. */
async function performActions(actions) {
  try {
    await desktop.session.command('POST', '/actions', { actions })
  } finally {
    await desktop.session.command('DELETE', '/actions').catch(() => {})
  }
}

async function clickElement(selector, { shift = false } = {}) {
  const target = await element(selector)
  const pointer = {
    type: 'pointer',
    id: 'mouse',
    parameters: { pointerType: 'mouse' },
    actions: [
      { type: 'pause', duration: 0 },
      { type: 'pointerMove', origin: target, x: 0, y: 0 },
      { type: 'pointerDown', button: 0 },
      { type: 'pointerUp', button: 0 },
    ],
  }
  if (!shift) return performActions([pointer])
  const keys = {
    type: 'key',
    id: 'keyboard',
    actions: [{ type: 'keyDown', value: SHIFT }, { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }, { type: 'keyUp', value: SHIFT }],
  }
  pointer.actions.push({ type: 'pause', duration: 0 })
  return performActions([keys, pointer])
}

async function openInbox() {
  await desktop.session.navigate(`${APP}${autologinPath(session)}`)
  await waitInPage(`return document.querySelectorAll('.message-list .message-row').length > 0`, [], 'Inbox rows')
  // The local copy shows first and the service's answer replaces it: wait until the rows hold still.
  let previous = ''
  let steady = 0
  const deadline = Date.now() + UI_TIMEOUT_MS
  while (steady < 4 && Date.now() < deadline) {
    await sleep(300)
    const now = await run(`return [...document.querySelectorAll('.message-row')].map((row) => row.dataset.messageId).join() + '|' + (document.querySelector('.list-count')?.textContent ?? '')`)
    steady = now === previous ? steady + 1 : 0
    previous = now
  }
}

const headerOrder = () => run(`return [...document.querySelectorAll('.header-cell')].map((cell) => cell.dataset.column)`)
const columnWidth = (column) =>
  run(`return Math.round(document.querySelector('.header-cell[data-column="' + arguments[0] + '"]').getBoundingClientRect().width)`, [column])
const sortArrow = (column) =>
  run(`return document.querySelector('.header-cell[data-column="' + arguments[0] + '"] .sort-arrow')?.dataset.dir ?? null`, [column])
const countText = () => run(`return document.querySelector('.list-count')?.textContent.trim() ?? ''`)

const sortKey = (subject) => subject.replace(/^(?:\s*(?:re|fwd|fw|aw|wg|tr|sv|vs)\s*:\s*)+/i, '').trim().toLowerCase()

async function capture(name) {
  const artifacts = join(repoRoot, 'e2e', 'artifacts')
  await mkdir(artifacts, { recursive: true })
  await writeFile(join(artifacts, `${name}.png`), await desktop.session.screenshot())
}

describe('message list in the desktop window', () => {
  test('shows the table, sorts by a column, resizes and reorders columns, and keeps them after a reload', async () => {
    await openInbox()
    assert.equal(await run(`return document.querySelector('.message-list').dataset.mode`), 'table')
    assert.deepEqual(await headerOrder(), ['subject', 'correspondents', 'date'])

    await clickElement('.header-cell[data-column="subject"] button')
    await waitInPage(`return document.querySelector('.header-cell[data-column="subject"] .sort-arrow[data-dir="asc"]') !== null`)
    const subjects = await run(`return [...document.querySelectorAll('.message-row .row-subject')].map((cell) => cell.textContent)`)
    assert.ok(subjects.length > 5, 'rows are shown')
    const keys = subjects.map(sortKey)
    assert.deepEqual(keys, [...keys].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0)), 'rows in subject order')

    const grip = await element('.header-cell[data-column="date"] .column-grip')
    await performActions([
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', origin: grip, x: 0, y: 0 },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerMove', origin: 'pointer', x: -30, y: 0, duration: 100 },
          { type: 'pointerMove', origin: 'pointer', x: -30, y: 0, duration: 100 },
          { type: 'pointerUp', button: 0 },
        ],
      },
    ])
    assert.equal(await columnWidth('date'), 180)
    assert.equal(await sortArrow('subject'), 'asc', 'ending the resize did not sort')

    // The web view's native drag and drop cannot be driven through WebDriver; the header's
    // own drag events carry the column as a user's drag would.
    await run(`
      const transfer = new DataTransfer();
      const fire = (column, type) => document.querySelector('.header-cell[data-column="' + column + '"]')
        .dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
      fire('date', 'dragstart'); fire('subject', 'dragover'); fire('subject', 'drop'); fire('date', 'dragend');`)
    assert.deepEqual(await headerOrder(), ['date', 'subject', 'correspondents'])

    await openInbox()
    assert.deepEqual(await headerOrder(), ['date', 'subject', 'correspondents'])
    assert.equal(await columnWidth('date'), 180)
    assert.equal(await sortArrow('subject'), 'asc')
    await capture('desktop-messagelist-table')

    await run(`for (const key of Object.keys(localStorage)) if (key.startsWith('quorvel.classic')) localStorage.removeItem(key)`)
  })

  test('"Next" past the loaded pages asks the service for more and turns the page when they arrive', async () => {
    await deliverBulk(service, BULK_COUNT)
    await openInbox()
    await waitInPage(`return document.querySelector('.list-count')?.textContent.startsWith('1-50 of')`, [], 'the first page')
    const total = (await countText()).split(' of ')[1]
    assert.ok(Number(total.replace(/\D/g, '')) > 200, `the Inbox holds more than one service page (${total})`)

    for (const expected of ['51-100', '101-150', '151-200']) {
      await clickElement('.page-next')
      await waitInPage(`return document.querySelector('.list-count')?.textContent.startsWith(arguments[0])`, [expected], expected)
    }
    const lastLoaded = await run(`return document.querySelector('.message-row').dataset.messageId`)
    await clickElement('.page-next')
    await waitInPage(`return document.querySelector('.list-count')?.textContent.startsWith('201-250')`, [], 'the page after loading more')
    assert.notEqual(await run(`return document.querySelector('.message-row').dataset.messageId`), lastLoaded)
  })

  test('selects a range with Shift and archives it from the selection toolbar', async () => {
    await openInbox()
    const ids = await run(`return [...document.querySelectorAll('.message-row')].slice(0, 6).map((row) => row.dataset.messageId)`)
    const range = ids.slice(1, 5)
    await clickElement(`.message-row[data-message-id="${range[0]}"] .row-checkbox`)
    await clickElement(`.message-row[data-message-id="${range[3]}"] .row-checkbox`, { shift: true })
    const selected = await waitInPage(
      `const rows = [...document.querySelectorAll('.message-row[aria-selected="true"]')];
       return rows.length === 4 ? rows.map((row) => row.dataset.messageId) : null`,
      [],
      'four selected rows',
    )
    assert.deepEqual(selected, range)
    const ticked = await run(
      `return [...document.querySelectorAll('.message-row .row-checkbox')].filter((box) => box.checked).map((box) => box.closest('.message-row').dataset.messageId)`,
    )
    assert.deepEqual(ticked, range, 'the boxes of the selected rows show a tick')

    await clickElement('[data-bulk="archive"]')
    const toast = await waitInPage(
      `const toast = [...document.querySelectorAll('.toast')].find((entry) => entry.textContent.includes('Archived'));
       return toast ? toast.textContent : null`,
      [],
      'the "Archived" toast',
    )
    assert.match(toast, /4 emails/)
    for (const id of range) {
      assert.equal(await run(`return document.querySelector('.message-row[data-message-id="' + arguments[0] + '"]') !== null`, [id]), false)
    }
    const archived = (await messages(service, session, 'Archive')).messages.map((message) => message.filename ?? message.id)
    for (const id of range) assert.ok(archived.includes(id), `${id} is in Archive on the service`)
  })
})
