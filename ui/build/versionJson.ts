import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import type { Plugin } from 'vite'

/** What `version.json` says about one build of the interface. */
export interface BuildInfo {
  version: string
  commit: string
  buildTime: string
}

/** Short commit of the checkout; a set VITE_BUILD_COMMIT wins (builds from a source archive have no git). */
export function buildCommit(cwd: string): string {
  const given = process.env.VITE_BUILD_COMMIT?.trim()
  if (given) return given
  try {
    const commit = execFileSync('git', ['rev-parse', '--short', 'HEAD'], {
      cwd,
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'ignore'],
    }).trim()
    return commit || 'unknown'
  } catch {
    return 'unknown'
  }
}

export function readBuildInfo(packageJsonPath: string, cwd: string, now: Date = new Date()): BuildInfo {
  const pkg = JSON.parse(readFileSync(packageJsonPath, 'utf8')) as { version?: unknown }
  const version = typeof pkg.version === 'string' && pkg.version ? pkg.version : '0.0.0'
  return { version, commit: buildCommit(cwd), buildTime: now.toISOString() }
}

function render(info: BuildInfo): string {
  return `${JSON.stringify(info, null, 2)}\n`
}

/**
 * Writes `version.json` next to the built page. Installed copies compare it
 * with the server's to find out whether a newer interface is out.
 */
export function versionJson(options: { packageJson: string; cwd: string }): Plugin {
  let info: BuildInfo | null = null
  const current = () => (info ??= readBuildInfo(options.packageJson, options.cwd))
  return {
    name: 'quorvel-version-json',
    buildStart() {
      info = readBuildInfo(options.packageJson, options.cwd)
    },
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: 'version.json', source: render(current()) })
    },
    configureServer(server) {
      server.middlewares.use('/version.json', (_request, response) => {
        response.setHeader('Content-Type', 'application/json')
        response.setHeader('Cache-Control', 'no-cache')
        response.end(render(current()))
      })
    },
  }
}
