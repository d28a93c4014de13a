/**
 * The message list benchmark page: the real MailMessageList in the table
 * mode of the desktop, fed with generated conversations. The runner drives it
 * through `window.messageListBench` and reads the figures it returns.
 */
import { createApp, nextTick, type ComponentPublicInstance } from 'vue'
import type { MessageSummary } from '@/api/types'
import type { ConversationRow } from '@/mail/conversations'
import { i18n } from '@/shell/i18n'
import { useDesktopLayout } from '@/shell/useDesktopLayout'
import BenchHost from './BenchHost.vue'
import './bench.css'

const WORDS = ['quarterly', 'report', 'lunch', 'invoice', 'release', 'meeting', 'notes', 'offer', 'travel', 'review', 'draft', 'budget']

function generate(count: number): ConversationRow[] {
  const start = Date.UTC(2024, 11, 1)
  const rows: ConversationRow[] = []
  for (let i = 0; i < count; i++) {
    const members = 1 + (i % 3)
    const messages: MessageSummary[] = []
    for (let m = 0; m < members; m++) {
      const n = i * 3 + m
      messages.push({
        _id: `msg-${i}-${m}`,
        mailboxId: 'bench',
        folder: 'inbox',
        messageId: '',
        fromAddress: `person${n % 517}@example.test`,
        fromName: `Person ${n % 517}`,
        toAddresses: ['bench@quorvel.test'],
        subject: `${m > 0 ? 'Re: ' : ''}${WORDS[i % WORDS.length]} ${WORDS[(i * 7) % WORDS.length]} #${i}`,
        preview: `Preview text of conversation ${i}, message ${m}`,
        hasAttachments: i % 9 === 0,
        attachmentCount: i % 9 === 0 ? 1 : 0,
        sizeBytes: 2048,
        labelSlugs: [],
        isImportant: i % 13 === 0,
        isRead: i % 4 !== 0,
        isStarred: i % 17 === 0,
        isSpam: false,
        isDraft: false,
        inReplyTo: '',
        receivedAt: new Date(start - i * 60_000 - m * 1000).toISOString(),
        createdAt: '',
      })
    }
    rows.push({
      threadId: `thread-${i}`,
      messages,
      latest: messages[0],
      count: members,
      hasUnread: messages.some((message) => !message.isRead),
      hasStarred: messages.some((message) => message.isStarred),
      hasAttachments: messages.some((message) => message.hasAttachments),
      hasDraft: false,
      participants: [...new Set(messages.map((message) => message.fromName))],
    })
  }
  return rows
}

const frame = () => new Promise<number>((done) => requestAnimationFrame(done))
/** Resolves after the next frame has been produced, so a measured change includes layout and paint. */
async function painted(): Promise<number> {
  await nextTick()
  await frame()
  await new Promise((done) => setTimeout(done, 0))
  return performance.now()
}

function scroller(): HTMLElement {
  const element = document.querySelector<HTMLElement>('.list-scroller')
  if (!element) throw new Error('no list on the page')
  return element
}

function rowCount(): number {
  return document.querySelectorAll('.message-row').length
}

interface ScrollFigures {
  /** Time between consecutive frames. */
  deltas: number[]
  /** Main-thread work of each frame: from its scroll event to after its paint. */
  work: number[]
  shownRows: number
  distance: number
}

/** A task queued now runs after the current frame's rendering. */
function afterRendering(): Promise<number> {
  return new Promise((done) => {
    const channel = new MessageChannel()
    channel.port1.onmessage = () => done(performance.now())
    channel.port2.postMessage(null)
  })
}

/** Scrolls by `step` px per frame until `until` holds or `maxFrames` frames passed. */
async function scrollRun(step: number, maxFrames: number, until: () => boolean): Promise<ScrollFigures> {
  const element = scroller()
  const deltas: number[] = []
  const work: number[] = []
  let scrolledAt = 0
  const onScroll = () => {
    if (!scrolledAt) scrolledAt = performance.now()
  }
  element.addEventListener('scroll', onScroll, { passive: true })
  const from = element.scrollTop
  let last = await frame()
  try {
    for (let i = 0; i < maxFrames && !until(); i++) {
      const now = await frame()
      const start = scrolledAt || performance.now()
      scrolledAt = 0
      element.scrollTop += step
      const done = await afterRendering()
      if (i > 0) {
        deltas.push(now - last)
        work.push(done - start)
      }
      last = now
    }
  } finally {
    element.removeEventListener('scroll', onScroll)
  }
  const shownRows = Number(element.getAttribute('aria-rowcount') ?? 0) - 1
  return { deltas, work, shownRows, distance: element.scrollTop - from }
}

let host: ComponentPublicInstance<{ selected: string[] }> | null = null

const bench = {
  async mount(count: number) {
    localStorage.clear()
    useDesktopLayout().setLayout('classic')
    const threads = generate(count)
    const frameElement = document.getElementById('bench-frame')!
    const start = performance.now()
    const app = createApp(BenchHost, { threads })
    app.use(i18n)
    host = app.mount(frameElement) as typeof host
    while (rowCount() === 0) await frame()
    const firstRows = (await painted()) - start
    return { firstRowsMs: firstRows, renderedRows: rowCount() }
  },

  /** Infinite mode grows by a page whenever the end comes near; scroll until all `count` rows are in the list. */
  async scrollGrowing(count: number, step: number, maxFrames: number) {
    const element = scroller()
    const shown = () => Number(element.getAttribute('aria-rowcount') ?? 0) - 1
    const atEnd = () => element.scrollTop + element.clientHeight >= element.scrollHeight - 1
    return scrollRun(step, maxFrames, () => shown() >= count && atEnd())
  },

  async scrollFull(step: number, maxFrames: number) {
    const element = scroller()
    element.scrollTop = 0
    await painted()
    return scrollRun(step, maxFrames, () => element.scrollTop + element.clientHeight >= element.scrollHeight - 1)
  },

  async selectAll() {
    if (!host) throw new Error('not mounted')
    host.selected = []
    await painted()
    const box = document.querySelector<HTMLInputElement>('input.select-all')!
    const start = performance.now()
    box.click()
    const end = await painted()
    return { ms: end - start, selected: host.selected.length }
  },

  async shiftRange(fromIndex: number, toIndex: number) {
    if (!host) throw new Error('not mounted')
    const list = document.querySelector('[role="grid"]')!
    const element = scroller()
    const box = document.querySelector<HTMLInputElement>('input.select-all')!
    if (box.checked) box.click()
    host.selected = []
    await painted()
    const rowHeight = document.querySelector<HTMLElement>('.message-row')!.offsetHeight
    const clickCheckbox = (index: number, shiftKey: boolean) => {
      const row = list.querySelector<HTMLElement>(`.message-row[aria-rowindex="${index + 2}"]`)
      if (!row) throw new Error(`row ${index} is not rendered`)
      row.querySelector('.row-checkbox')!.parentElement!.dispatchEvent(new MouseEvent('click', { bubbles: true, shiftKey }))
    }
    element.scrollTop = fromIndex * rowHeight
    await painted()
    clickCheckbox(fromIndex, false)
    await painted()
    element.scrollTop = toIndex * rowHeight
    await painted()
    await painted()
    const start = performance.now()
    clickCheckbox(toIndex, true)
    const end = await painted()
    return { ms: end - start, selected: host.selected.length }
  },
}

declare global {
  interface Window {
    messageListBench: typeof bench
  }
}

window.messageListBench = bench
document.title = 'ready'
