import { describe, expect, it } from 'vitest'
import { tokenFor } from './testing/sessionFixtures'
import { hasValidTokenShape } from './tokenShape'

const segment = (json: string) => btoa(json).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '')

describe('hasValidTokenShape', () => {
  it.each([
    ['a service token', tokenFor('u1'), true],
    ['claims needing base64url "-" and "_" and padding', `h.${segment('{"userId":"??>>~~"}')}.s`, true],
    ['non-ASCII claims', tokenFor('Jürgen'), true],
    ['two segments', `h.${segment('{"userId":"u1"}')}`, false],
    ['four segments', `h.${segment('{"userId":"u1"}')}.s.x`, false],
    ['claims that are not JSON', `h.${segment('userId')}.s`, false],
    ['claims that are not base64', 'h.%%%.s', false],
    ['a numeric userId', `h.${segment('{"userId":42}')}.s`, false],
    ['no userId', `h.${segment('{"sub":"u1"}')}.s`, false],
    ['claims that are a list', `h.${segment('["userId"]')}.s`, false],
    ['an empty text', '', false],
    ['no text at all', undefined, false],
  ])('%s: %s', (_case, token, expected) => {
    expect(hasValidTokenShape(token)).toBe(expected)
  })
})
