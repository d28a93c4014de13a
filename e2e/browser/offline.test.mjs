// The local copy of a mailbox in Chromium: once a folder has been loaded, the
// next load of the page shows it from IndexedDB while the service is still
// answering the folder's request.
import assert from 'node:assert/strict'
import { after, before, test } from 'node:test'
import { launchBrowser } from '../lib/browser.mjs'
import { startService } from '../lib/service.mjs'

const DEMO_ADDRESS = 'demo@quorvel.test'
const LIST_DELAY_MS = 8_000
const ROWS_TIMEOUT_MS = 30_000

let service
let browser

before(async () => {
  service = await startService()
  browser = await launchBrowser()
})

after(async () => {
  await browser?.close()
  await service?.stop()
})

async function postJson(path, body) {
  const answer = await fetch(`${service.baseUrl}${path}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  })
  const envelope = await answer.json()
  assert.ok(answer.ok, `${path} answered ${answer.status}: ${JSON.stringify(envelope)}`)
  return envelope
}

/** Signs in through the service and hands the session over the way the autologin link does. */
async function autologinAddress() {
  const { data } = await postJson('/api/mail/auth/login', { email: DEMO_ADDRESS, password: service.password })
  const payload = {
    token: data.token,
    email: DEMO_ADDRESS,
    name: data.mailbox.displayName ?? 'Demo',
    domain: 'quorvel.test',
    mailboxId: data.mailbox._id,
    domainId: data.mailbox.domainId ?? '',
  }
  return { mailboxId: data.mailbox._id, address: `/webmail?autologin=${encodeURIComponent(JSON.stringify(payload))}` }
}

async function shownMessageIds(page) {
  await page.locator('[data-message-id]').first().waitFor({ timeout: ROWS_TIMEOUT_MS })
  return page.locator('[data-message-id]').evaluateAll((rows) => rows.map((row) => row.dataset.messageId))
}

/** Identifiers of every summary in the mailbox's local database. */
function cachedIds(page, mailboxId) {
  return page.evaluate(
    (name) =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open(name)
        open.onerror = () => reject(open.error)
        open.onsuccess = () => {
          const db = open.result
          if (!db.objectStoreNames.contains('messages')) {
            db.close()
            resolve([])
            return
          }
          const read = db.transaction('messages').objectStore('messages').getAllKeys()
          read.onerror = () => reject(read.error)
          read.onsuccess = () => {
            db.close()
            resolve(read.result)
          }
        }
      }),
    `quorvel-mail-${mailboxId}`,
  )
}

test('a second load of a folder answers from IndexedDB before the network answers', async () => {
  const { page, pageErrors } = browser
  const { mailboxId, address } = await autologinAddress()

  await page.goto(`${service.baseUrl}${address}`)
  const firstIds = await shownMessageIds(page)
  assert.ok(firstIds.length > 0, 'the demo Inbox shows messages')
  const deadline = Date.now() + ROWS_TIMEOUT_MS
  let cached = []
  while (Date.now() < deadline) {
    cached = await cachedIds(page, mailboxId)
    if (firstIds.every((id) => cached.includes(id))) break
    await new Promise((done) => setTimeout(done, 200))
  }
  // Conversation rows of the Inbox may stand for a reply kept in Sent; both folders go to the local copy.
  assert.deepEqual(firstIds.filter((id) => !cached.includes(id)), [], 'the shown Inbox is in the local copy')

  // From now on the service answers every folder listing late.
  await postJson('/__test/faults', {
    method: 'GET',
    pathPrefix: `/api/mail/mailboxes/${mailboxId}/messages`,
    delayMs: LIST_DELAY_MS,
  })
  try {
    const listings = new Map()
    const isListing = (request) => new URL(request.url()).pathname === `/api/mail/mailboxes/${mailboxId}/messages`
    page.on('request', (request) => isListing(request) && listings.set(request, 'pending'))
    page.on('requestfinished', (request) => isListing(request) && listings.set(request, 'answered'))
    page.on('requestfailed', (request) => isListing(request) && listings.set(request, 'failed'))

    const reloadedAt = Date.now()
    await page.reload()
    const secondIds = await shownMessageIds(page)
    const shownAfterMs = Date.now() - reloadedAt

    assert.ok(listings.size > 0, 'the reload asked the service for the folder')
    assert.ok(
      [...listings.values()].every((state) => state === 'pending'),
      `the rows were shown while the folder request was still pending (${[...listings.values()].join(', ')})`,
    )
    assert.ok(shownAfterMs < LIST_DELAY_MS, `rows shown after ${shownAfterMs} ms, before the ${LIST_DELAY_MS} ms answer`)
    assert.deepEqual(secondIds.filter((id) => !cached.includes(id)), [], 'the rows come from the local copy')
    assert.deepEqual(pageErrors, [])
  } finally {
    await fetch(`${service.baseUrl}/__test/faults`, { method: 'DELETE' })
  }
})
