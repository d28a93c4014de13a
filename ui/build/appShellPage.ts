import { copyFile } from 'node:fs/promises'
import { join } from 'node:path'
import type { Plugin } from 'vite'

/**
 * The host serves `/app-shell.html` as a second entry page that must stay the same
 * document as `/index.html` (same pre-paint script, so the same script hash). Copying
 * the built page keeps the two from drifting apart.
 */
export function appShellPage(): Plugin {
  let outDir = ''
  return {
    name: 'quorvel-app-shell-page',
    apply: 'build',
    configResolved(config) {
      outDir = config.build.outDir
    },
    async writeBundle() {
      await copyFile(join(outDir, 'index.html'), join(outDir, 'app-shell.html'))
    },
  }
}
