/**
 * Bench-only page: the real recipient book and compose window stack, timed in
 * the browser. Results land in `window.__composeBench` for run.mjs to read.
 */
import { RecipientBook } from '@/compose/recipientBook'
import { createComposeStack } from '@/compose/useComposeStack'

interface Figures {
  name: string
  samples: number[]
}

const params = new URLSearchParams(location.search)
const ENTRIES = Number(params.get('entries') ?? '20000')
const RUNS = Number(params.get('runs') ?? '200')
const PICTURE_BYTES = 2 * 1024 * 1024

const FIRST = ['anna', 'ben', 'carla', 'david', 'eva', 'felix', 'greta', 'hugo', 'ines', 'jonas', 'kim', 'lena']
const LAST = ['schmidt', 'meyer', 'weber', 'fischer', 'wagner', 'becker', 'hoffmann', 'koch', 'richter', 'klein']
const DOMAINS = ['example.org', 'mail.example.com', 'quorvel.test', 'firma.example.de']

function fillBook(): RecipientBook {
  const book = new RecipientBook()
  for (let i = 0; i < ENTRIES; i++) {
    const first = FIRST[i % FIRST.length]!
    const last = LAST[Math.floor(i / FIRST.length) % LAST.length]!
    const name = `${first[0]!.toUpperCase()}${first.slice(1)} ${last[0]!.toUpperCase()}${last.slice(1)} ${i}`
    book.add(`${first}.${last}${i}@${DOMAINS[i % DOMAINS.length]}`, name)
  }
  return book
}

function time(run: () => void): number {
  const start = performance.now()
  run()
  return performance.now() - start
}

function suggestFigures(book: RecipientBook): Figures[] {
  // A common prefix fills the list at once; a rare one and a miss walk the whole book.
  const queries = [
    ['prefix "an" (early stop)', 'an'],
    ['contains "weber1999"', 'weber1999'],
    ['rare prefix "zed"', 'zed'],
    ['one letter "k"', 'k'],
  ] as const
  return queries.map(([name, query]) => {
    for (let i = 0; i < 5; i++) book.suggest(query, 8)
    const samples: number[] = []
    for (let i = 0; i < RUNS; i++) samples.push(time(() => book.suggest(query, 8)))
    return { name: `suggest ${name}`, samples }
  })
}

function pictureBody(): string {
  const bytes = new Uint8Array(PICTURE_BYTES)
  for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 2654435761) >>> 24
  let binary = ''
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000))
  return `<p>Holiday picture:</p><p><img src="data:image/png;base64,${btoa(binary)}"></p>`
}

function stackFigures(): Figures {
  localStorage.clear()
  const stack = createComposeStack()
  const ids: number[] = []
  for (let i = 0; i < 5; i++) {
    ids.push(
      stack.open({
        mailboxId: 'bench',
        from: 'me@quorvel.test',
        initialTo: [{ email: `friend${i}@example.org`, name: `Friend ${i}` }],
        initialSubject: `Window ${i}`,
        initialBody: i === 0 ? pictureBody() : `<p>${'Some text. '.repeat(200)}</p>`,
      }),
    )
  }
  // One write is one change of a window's content, as its context update makes it.
  const samples: number[] = []
  const runs = Math.min(RUNS, 60)
  for (let i = 0; i < runs; i++) {
    const id = ids[1 + (i % 4)]!
    samples.push(time(() => stack.updateContext(id, { initialSubject: `Window edit ${i}` })))
  }
  const stored = (localStorage.getItem('compose_windows_v1') ?? '').includes(`Window edit ${runs - 1}`)
  stack.dispose()
  localStorage.clear()
  return { name: `stack write, 5 windows, one with a 2 MB picture (stored: ${stored ? 'yes' : 'no'})`, samples }
}

const book = fillBook()
const results = [...suggestFigures(book), stackFigures()]
;(window as unknown as { __composeBench: unknown }).__composeBench = { entries: book.size, results }
