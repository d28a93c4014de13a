import { describe, expect, it } from 'vitest'
import { scopeHostSelector } from './cssGuard'

describe('scopeHostSelector', () => {
  it.each([
    [':host', '.mail-body'],
    [':host(:not(.x))', '.mail-body'],
    [':host(:is(*))', '.mail-body'],
    [':host(:where(:not(.a, .b)))', '.mail-body'],
    [':HOST(.x) > p, :host-context(body:not(.y)) a', '.mail-body > p, .mail-body a'],
    [':host([title=")"]) p', '.mail-body p'],
    [':host(.a):hover', '.mail-body:hover'],
    ['p:not(:host) a', 'p:not(.mail-body) a'],
    // Not the host: left as written, and the rule is then dropped for naming it.
    ['[data-x=":host"]', '[data-x=":host"]'],
    [':hosted', ':hosted'],
    ['.a::part(b)', '.a::part(b)'],
  ])('%s', (selector, scoped) => {
    expect(scopeHostSelector(selector)).toBe(scoped)
  })
})
