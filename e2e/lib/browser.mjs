// Launches Debian's Chromium through playwright-core with a fresh profile and
// keeps screenshots under e2e/artifacts/.
import { mkdir, mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { chromium } from 'playwright-core'
import { repoRoot } from './service.mjs'

export const artifactsDir = join(repoRoot, 'e2e', 'artifacts')

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium'
const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
]

/**
 * Opens a browser with one page. `colorScheme` is what the page sees as the
 * system preference. The page's uncaught errors are collected in
 * `pageErrors`, so a test can insist that start-up raised none.
 */
export async function launchBrowser({ colorScheme = 'light', viewport = { width: 1280, height: 800 } } = {}) {
  const profileDir = await mkdtemp(join(tmpdir(), 'quorvel-e2e-chromium-'))
  const context = await chromium.launchPersistentContext(profileDir, {
    executablePath: CHROMIUM,
    headless: true,
    args: CHROMIUM_FLAGS,
    colorScheme,
    viewport,
  })
  const page = context.pages()[0] ?? (await context.newPage())
  const pageErrors = []
  page.on('pageerror', (error) => pageErrors.push(error))

  return {
    context,
    page,
    pageErrors,
    /** Saves a PNG of the page as e2e/artifacts/<name>.png and returns its path. */
    async screenshot(name) {
      await mkdir(artifactsDir, { recursive: true })
      const path = join(artifactsDir, `${name}.png`)
      await page.screenshot({ path })
      return path
    },
    async close() {
      await context.close()
      await rm(profileDir, { recursive: true, force: true })
    },
  }
}
