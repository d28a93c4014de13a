// Serves the renderer harness with Vite's JS API (from the interface's own
// dependencies), so the tests run the real components in a real browser.
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'

const harnessDir = dirname(fileURLToPath(import.meta.url))
const repoRoot = resolve(harnessDir, '../../..')
const uiDir = join(repoRoot, 'ui')
const uiRequire = createRequire(join(uiDir, 'package.json'))

async function fromUi(name) {
  return import(pathToFileURL(uiRequire.resolve(name)).href)
}

/** Starts the harness on a free loopback port; returns {baseUrl, close()}. */
export async function startReaderHarness() {
  const { createServer } = await fromUi('vite')
  const { default: vue } = await fromUi('@vitejs/plugin-vue')
  const { default: tailwindcss } = await fromUi('@tailwindcss/vite')
  const uiEntry = join(uiDir, 'main.ts')

  const server = await createServer({
    configFile: false,
    root: harnessDir,
    logLevel: 'error',
    clearScreen: false,
    plugins: [
      {
        // Bare imports of the harness resolve as the interface's own would.
        name: 'reader-harness-resolve',
        enforce: 'pre',
        async resolveId(source, importer) {
          if (!importer || !importer.startsWith(harnessDir)) return null
          if (source.startsWith('.') || source.startsWith('/') || source.startsWith('@/') || source.startsWith('\0')) {
            return null
          }
          return this.resolve(source, uiEntry, { skipSelf: true })
        },
      },
      vue(),
      tailwindcss(),
    ],
    resolve: { alias: { '@': uiDir } },
    server: { host: '127.0.0.1', port: 0, strictPort: false, fs: { allow: [repoRoot] }, hmr: false },
    cacheDir: join(tmpdir(), 'quorvel-reader-harness-vite'),
  })
  await server.listen()
  const address = server.httpServer.address()
  return {
    baseUrl: `http://127.0.0.1:${address.port}`,
    close: () => server.close(),
  }
}
