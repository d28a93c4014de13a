import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { readBuildInfo } from './versionJson'

describe('readBuildInfo', () => {
  const outside = mkdtempSync(join(tmpdir(), 'quorvel-version-'))
  const packageJson = join(outside, 'package.json')
  writeFileSync(packageJson, JSON.stringify({ name: 'x', version: '1.0.0' }))
  const at = new Date('2025-03-01T08:00:00.000Z')

  afterEach(() => vi.unstubAllEnvs())

  it('takes the version from package.json and the commit from git', () => {
    const info = readBuildInfo(packageJson, __dirname, at)
    expect(info.version).toBe('1.0.0')
    expect(info.commit).toMatch(/^[0-9a-f]{4,}$/)
    expect(info.buildTime).toBe('2025-03-01T08:00:00.000Z')
  })

  it('writes "unknown" when there is no git checkout, unless a commit is given', () => {
    vi.stubEnv('VITE_BUILD_COMMIT', '')
    expect(readBuildInfo(packageJson, outside, at).commit).toBe('unknown')
    vi.stubEnv('VITE_BUILD_COMMIT', 'abc1234')
    expect(readBuildInfo(packageJson, outside, at).commit).toBe('abc1234')
    rmSync(outside, { recursive: true, force: true })
  })
})
