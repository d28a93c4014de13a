/**
 * Shared by the offline benchmarks: builds the bench page with Vite into a
 * temporary folder and serves it on a loopback port, plus the small helpers
 * for figures and for the generated sections of REPORT.md.
 */
import { createServer } from 'node:http'
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises'
import { createRequire } from 'node:module'
import { loadavg, tmpdir } from 'node:os'
import { dirname, extname, join, normalize, resolve } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'

export const benchDir = dirname(fileURLToPath(import.meta.url))
export const repoDir = resolve(benchDir, '../..')
const uiDir = join(repoDir, 'ui')
const reportPath = join(benchDir, 'REPORT.md')

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' }

/** Builds the page and serves it; `close` stops the server and removes the build. */
export async function startBenchPage() {
  const { build } = await import(pathToFileURL(createRequire(join(uiDir, 'package.json')).resolve('vite')).href)
  const outDir = await mkdtemp(join(tmpdir(), 'quorvel-offline-bench-'))
  await build({
    configFile: false,
    root: benchDir,
    logLevel: 'warn',
    resolve: { alias: { '@': uiDir } },
    // Unminified, so that a CPU profile names the functions of the offline modules.
    build: { outDir, emptyOutDir: true, target: 'es2022', minify: false },
  })
  const server = createServer(async (request, response) => {
    const path = normalize(new URL(request.url, 'http://localhost').pathname).replace(/^\/+/, '') || 'index.html'
    const file = join(outDir, path)
    let body
    try {
      if (!file.startsWith(outDir)) throw new Error('outside the build')
      body = await readFile(file)
    } catch {
      response.writeHead(404).end()
      return
    }
    response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' }).end(body)
  })
  await new Promise((done) => server.listen(0, '127.0.0.1', done))
  return {
    url: `http://127.0.0.1:${server.address().port}/index.html`,
    async close() {
      await new Promise((done) => server.close(done))
      await rm(outDir, { recursive: true, force: true })
    },
  }
}

export function parseOptions(argv, defaults) {
  const value = (name, fallback) => {
    const at = argv.indexOf(name)
    return at >= 0 && argv[at + 1] ? argv[at + 1] : fallback
  }
  const slices = value('--slices', '')
  return {
    sizes: value('--sizes', defaults.sizes).split(',').map(Number),
    slices: slices ? slices.split(',').map(Number) : [],
    runs: Number(value('--runs', defaults.runs)),
    write: argv.includes('--write'),
  }
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b)
  const mid = Math.floor(sorted.length / 2)
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2
}

export const ms = (value) => `${value.toFixed(1)} ms`
export const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`
export const count = (value) => value.toLocaleString('en')

/** Replaces the text between `<!-- {name}:start -->` and `<!-- {name}:end -->` in REPORT.md. */
export async function replaceReportSection(name, text) {
  const report = await readFile(reportPath, 'utf8')
  const start = `<!-- ${name}:start -->`
  const end = `<!-- ${name}:end -->`
  const from = report.indexOf(start)
  const to = report.indexOf(end)
  if (from < 0 || to < from) throw new Error(`${reportPath} lacks the ${name} markers`)
  await writeFile(reportPath, `${report.slice(0, from + start.length)}\n${text}\n${report.slice(to)}`)
  console.error(`${name} written to ${reportPath}`)
}

/** The one-minute load average, which says how much the figures are inflated by other work. */
export function machineLoad() {
  return loadavg()[0].toFixed(1)
}
