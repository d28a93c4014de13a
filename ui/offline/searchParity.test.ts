// @vitest-environment node
/**
 * The local copy must find what the service finds. The demo mailbox and a few
 * messages made for the hard cases are loaded from the local mail service
 * into a copy in a fake IndexedDB, and each query's identifiers, newest
 * first, must come out the same from both.
 */
import 'fake-indexeddb/auto'
import { mkdtemp, rm, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { WireMessageSummary, WireRecipients } from '@/api/types'
import { mapMessageSummary } from '@/api/summaryMapping'
import { folderSlugFromName, SYSTEM_FOLDER_NAMES } from '@/mail/folderNames'
import { startService, type RunningService } from '../../e2e/lib/service.mjs'
import { DEMO_ADDRESS, deliverRaw, folders, messages, serviceRequest, signIn, type ServiceSession } from '../../e2e/lib/mailSession.mjs'
import { getOfflineStore } from './offlineStore'
import { getSearchIndex } from './searchIndex'
import { freshMailboxId } from './testing/messageFixtures'

const FIXTURES: Array<{ from: string; subject: string; body: string; folder?: string; to?: string }> = [
  { from: 'Jürgen Müller <juergen@mueller.test>', subject: 'Quarterly numbers', body: 'The quarterly report is attached. Grüße aus München!' },
  { from: 'Ann Lee <ann@lee.test>', subject: 'Lunch on Friday?', body: 'Shall we meet at noon near the old station.' },
  { from: 'Ops <ops@example.test>', subject: '100% done', body: 'Task list: every item is complete.' },
  { from: 'Billing <billing@shop.test>', subject: 'Invoice 2024-17', body: 'Your invoice total is due next week.', folder: 'Archive' },
  { from: 'Zoë Noël <zoe@noel.test>', subject: 'Café plans', body: 'Meet at the café (the one with the red door).', to: 'Bob Builder <bob@builder.test>' },
]

const QUERIES = [
  'report',
  'repo',
  'Müller',
  'muller',
  'MULLER',
  'munchen',
  'cafe',
  'café',
  '"near the old station"',
  '"near the old stat"',
  '"station old"',
  'quarterly -numbers',
  '-quarterly',
  'from:ann',
  'from:mueller.test',
  'from:"Jürgen Müller"',
  '-from:ann lunch',
  'to:bob',
  'to:builder.test',
  'subject:lunch',
  'subject:"on friday"',
  '-subject:invoice invoice',
  '100%',
  '%',
  '?',
  'subject:%',
  'larger:1K',
  'smaller:2K',
  'larger:100K',
  'has:attachment',
  '-has:attachment in:inbox',
  'is:unread',
  'is:read in:sent',
  'is:starred',
  'is:unstarred invoice',
  'is:important',
  'label:work',
  '-label:work is:starred',
  'in:inbox',
  'in:archive',
  'in:sent',
  'in:trash',
  'in:spam',
  'in:starred',
  'in:anywhere',
  'after:2020/01/01 before:2100/01/01 in:inbox',
  'before:2000/01/01',
  'xyzzy',
  '"xyzzy plugh"',
]

let service: RunningService
let session: ServiceSession
let webRoot: string
const mailboxId = freshMailboxId('parity')

function raw(fixture: (typeof FIXTURES)[number], n: number): string {
  return [
    `From: ${fixture.from}`,
    `To: ${fixture.to ?? `<${DEMO_ADDRESS}>`}`,
    `Subject: ${fixture.subject}`,
    `Date: ${new Date().toUTCString()}`,
    `Message-ID: <parity-${n}@example.test>`,
    'MIME-Version: 1.0',
    'Content-Type: text/plain; charset=utf-8',
    'Content-Transfer-Encoding: 8bit',
    '',
    fixture.body,
    '',
  ].join('\r\n')
}

/**
 * Results newest first; messages that arrived in the same second are put in
 * identifier order, because the service orders those by its own row numbers,
 * which the copy does not know.
 */
function inArrivalOrder(results: Array<{ id: string; at: string }>): string[] {
  return [...results]
    .sort((a, b) => Date.parse(b.at) - Date.parse(a.at) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0))
    .map((result) => `${result.at} ${result.id}`)
}

function slugOf(folderName: string): string {
  const system = Object.entries(SYSTEM_FOLDER_NAMES).find(([, name]) => name === folderName)
  return system ? system[0] : folderSlugFromName(folderName)
}

function mailboxPath(path: string): string {
  return `/api/mail/mailboxes/${encodeURIComponent(session.mailboxId)}/${path}`
}

/** Fills the local copy the way the mail view does: every folder's summaries, then every body. */
async function loadCopy(): Promise<void> {
  const store = getOfflineStore(mailboxId)
  const { folders: list } = await folders(service, session)
  // Snoozed mail waits in a folder of its own that the folder list leaves out.
  const names = [...list.map((folder) => folder.path ?? folder.name), 'snoozed']
  for (const name of names) {
    const page = await messages(service, session, name, 500)
    const wires = (page.messages ?? []) as WireMessageSummary[]
    const summaries = wires.map((wire) => mapMessageSummary(wire, { mailboxId, folder: slugOf(name) }))
    await store.putMessages(summaries)
    for (const summary of summaries) {
      const query = new URLSearchParams({ id: summary._id, peek: '1' })
      const detail = (await serviceRequest(service, 'GET', `${mailboxPath('message')}?${query}`, { token: session.token })) as {
        message?: { html?: string; text?: string; cc?: WireRecipients }
      }
      // As the sync engine stores it: the content with the Cc list that travels with it.
      await store.putBody(summary._id, { html: detail.message?.html ?? '', text: detail.message?.text ?? '', cc: detail.message?.cc })
    }
  }
}

beforeAll(async () => {
  webRoot = await mkdtemp(join(tmpdir(), 'quorvel-parity-web-'))
  await writeFile(join(webRoot, 'index.html'), '<!doctype html><title>parity</title>')
  service = await startService({ webRoot })
  session = await signIn(service, DEMO_ADDRESS)
  for (const [n, fixture] of FIXTURES.entries()) {
    await deliverRaw(service, { to: DEMO_ADDRESS, raw: raw(fixture, n), folder: fixture.folder })
    // Distinct arrival times keep "newest first" a strict order on both sides.
    await serviceRequest(service, 'POST', '/__test/clock', { body: { advanceSeconds: 60 } })
  }
  await loadCopy()
  expect(await getSearchIndex(mailboxId).prepare()).toBe(true)
}, 120_000)

afterAll(async () => {
  await service?.stop()
  if (webRoot) await rm(webRoot, { recursive: true, force: true })
})

describe('search of the local copy against the local mail service', () => {
  it.each(QUERIES)('%s', async (query) => {
    const answer = (await serviceRequest(service, 'POST', mailboxPath('search'), {
      token: session.token,
      body: { q: query, folder: 'anywhere', limit: 100 },
    })) as { messages?: Array<{ filename: string; date: string }> }
    const fromService = (answer.messages ?? []).map((message) => ({ id: message.filename, at: message.date }))
    const local = (await getSearchIndex(mailboxId).search(query, 100))?.map((message) => ({ id: message._id, at: message.receivedAt }))
    expect(local && inArrivalOrder(local)).toEqual(inArrivalOrder(fromService))
    // And both newest first.
    expect(local?.map((result) => result.at)).toEqual(fromService.map((result) => result.at))
  })
})
