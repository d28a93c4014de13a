// The message list in Chromium against the local mail service: the table's sort, column
// widths and order surviving a reload; "Next" past the loaded mail asking the service for
// more and turning the page; a shift-selected range archived with the selection toolbar; a
// left swipe on a phone-sized touch screen moving a conversation to Trash.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { launchBrowser } from '../lib/browser.mjs'
import { DEMO_ADDRESS, autologinPath, deliverBulk, messages, signIn } from '../lib/mailSession.mjs'
import { startService } from '../lib/service.mjs'

const UI_TIMEOUT_MS = 20_000
const BULK_COUNT = 230

let service
let session
let browser

async function openInbox(page) {
  await page.goto(`${service.baseUrl}${autologinPath(session)}`)
  await page.waitForSelector('.message-list .message-row', { timeout: UI_TIMEOUT_MS })
  // The local copy shows first; wait for the service's answer to replace it.
  await page.waitForLoadState('networkidle')
}

function headerOrder(page) {
  return page.$$eval('.header-cell', (cells) => cells.map((cell) => cell.getAttribute('data-column')))
}

function columnWidth(page, column) {
  return page.$eval(`.header-cell[data-column="${column}"]`, (cell) => Math.round(cell.getBoundingClientRect().width))
}

function countText(page) {
  return page.$eval('.list-count', (element) => element.textContent.trim())
}

const sortKey = (subject) => subject.replace(/^(?:\s*(?:re|fwd|fw|aw|wg|tr|sv|vs)\s*:\s*)+/i, '').trim().toLowerCase()

before(async () => {
  service = await startService()
  session = await signIn(service, DEMO_ADDRESS)
  browser = await launchBrowser({ viewport: { width: 1400, height: 900 } })
  // The table is the list of the classic (and desktop) layout.
  await browser.page.addInitScript(() => localStorage.setItem('quorvel.desktopLayout', 'classic'))
})

after(async () => {
  await browser?.close()
  await service?.stop()
})

describe('message list in the browser', () => {
  test('sorts by a column, resizes and reorders columns, and keeps all three after a reload', async () => {
    const { page } = browser
    await openInbox(page)
    assert.deepEqual(await headerOrder(page), ['subject', 'correspondents', 'date'])

    await page.click('.header-cell[data-column="subject"] button')
    await page.waitForSelector('.header-cell[data-column="subject"] .sort-arrow[data-dir="asc"]')
    const subjects = await page.$$eval('.message-row .row-subject', (cells) => cells.map((cell) => cell.textContent))
    assert.ok(subjects.length > 5, 'rows are shown')
    const keys = subjects.map(sortKey)
    assert.deepEqual(keys, [...keys].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0)), 'rows in subject order')

    const grip = await page.$('.header-cell[data-column="date"] .column-grip')
    const box = await grip.boundingBox()
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2)
    await page.mouse.down()
    await page.mouse.move(box.x - 30, box.y + box.height / 2, { steps: 4 })
    await page.mouse.move(box.x - 60 + box.width / 2, box.y + box.height / 2, { steps: 4 })
    await page.mouse.up()
    assert.equal(await columnWidth(page, 'date'), 180)
    // The sort did not change with the click that ended the resize.
    await page.waitForSelector('.header-cell[data-column="subject"] .sort-arrow[data-dir="asc"]')

    await page.dragAndDrop('.header-cell[data-column="date"]', '.header-cell[data-column="subject"]')
    assert.deepEqual(await headerOrder(page), ['date', 'subject', 'correspondents'])

    await page.reload()
    await page.waitForSelector('.message-list .message-row', { timeout: UI_TIMEOUT_MS })
    assert.deepEqual(await headerOrder(page), ['date', 'subject', 'correspondents'])
    assert.equal(await columnWidth(page, 'date'), 180)
    await page.waitForSelector('.header-cell[data-column="subject"] .sort-arrow[data-dir="asc"]')
    await browser.screenshot('messagelist-table-light')

    // Back to the usual order for the tests that follow.
    await page.evaluate(() => {
      for (const key of Object.keys(localStorage)) if (key.startsWith('quorvel.classic')) localStorage.removeItem(key)
    })
  })

  test('"Next" past the loaded pages asks the service for more and turns the page when they arrive', async () => {
    const { page } = browser
    await deliverBulk(service, BULK_COUNT)
    await openInbox(page)
    await page.waitForFunction(() => document.querySelector('.list-count')?.textContent.startsWith('1-50 of'), null, {
      timeout: UI_TIMEOUT_MS,
    })
    const total = (await countText(page)).split(' of ')[1]
    assert.ok(Number(total.replace(/\D/g, '')) > 200, `the Inbox holds more than one service page (${total})`)

    for (const expected of ['51-100', '101-150', '151-200']) {
      await page.click('.page-next')
      await page.waitForFunction((start) => document.querySelector('.list-count')?.textContent.startsWith(start), expected)
    }
    const lastLoaded = await page.$eval('.message-row', (row) => row.getAttribute('data-message-id'))

    const requests = []
    page.on('request', (request) => {
      if (request.url().includes('/messages?') && request.url().includes('page=2')) requests.push(request.url())
    })
    await page.click('.page-next')
    await page.waitForFunction(() => document.querySelector('.list-count')?.textContent.startsWith('201-250'), null, {
      timeout: UI_TIMEOUT_MS,
    })
    assert.equal(requests.length, 1, 'one request for the second service page')
    const firstOfNewPage = await page.$eval('.message-row', (row) => row.getAttribute('data-message-id'))
    assert.notEqual(firstOfNewPage, lastLoaded)
  })

  test('selects a range with Shift and archives it from the selection toolbar', async () => {
    const { page } = browser
    await openInbox(page)
    const ids = await page.$$eval('.message-row', (rows) => rows.slice(0, 6).map((row) => row.getAttribute('data-message-id')))
    const range = ids.slice(1, 5)

    await page.click(`.message-row[data-message-id="${range[0]}"] .row-checkbox`)
    await page.click(`.message-row[data-message-id="${range[3]}"] .row-checkbox`, { modifiers: ['Shift'] })
    await page.waitForFunction((count) => document.querySelectorAll('.message-row[aria-selected="true"]').length === count, 4)
    const selected = await page.$$eval('.message-row[aria-selected="true"]', (rows) => rows.map((row) => row.getAttribute('data-message-id')))
    assert.deepEqual(selected, range)
    const ticked = await page.$$eval('.message-row .row-checkbox:checked', (boxes) =>
      boxes.map((box) => box.closest('.message-row').getAttribute('data-message-id')),
    )
    assert.deepEqual(ticked, range, 'the boxes of the selected rows show a tick')

    await page.click('[data-bulk="archive"]')
    await page.waitForSelector('.toast:has-text("Archived")', { timeout: UI_TIMEOUT_MS })
    assert.match(await page.textContent('.toast:has-text("Archived")'), /4 emails/)
    for (const id of range) {
      assert.equal(await page.$(`.message-row[data-message-id="${id}"]`), null, `${id} left the Inbox list`)
    }
    const archived = (await messages(service, session, 'Archive')).messages.map((message) => message.filename ?? message.id)
    for (const id of range) assert.ok(archived.includes(id), `${id} is in Archive on the service`)
  })
})

describe('message list on a touch screen', () => {
  let phone

  before(async () => {
    phone = await launchBrowser({ viewport: { width: 390, height: 800 } })
    const cdp = await phone.page.context().newCDPSession(phone.page)
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 })
    phone.cdp = cdp
  })
  after(async () => {
    await phone?.close()
  })

  test('a left swipe past 40 % of the row moves the conversation to Trash', async () => {
    const { page, cdp } = phone
    const trashCount = async () => (await messages(service, session, 'Trash')).messages.length
    const before = await trashCount()
    await openInbox(page)
    const row = await page.$('.message-row')
    const id = await row.getAttribute('data-message-id')
    const box = await row.boundingBox()
    const y = box.y + box.height / 2
    const touch = (type, x) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] })
    await touch('touchStart', 300)
    for (let x = 295; x >= 120; x -= 15) {
      await touch('touchMove', x)
      await page.waitForTimeout(16)
    }
    assert.equal(await page.textContent('.swipe-strip'), 'Trash')
    await touch('touchEnd', 120)
    await page.waitForSelector('.toast:has-text("Deleted")', { timeout: UI_TIMEOUT_MS })
    assert.equal(await page.$(`.message-row[data-message-id="${id}"]`), null)
    assert.equal(await trashCount(), before + 1, 'Trash holds the swiped conversation')
  })
})
