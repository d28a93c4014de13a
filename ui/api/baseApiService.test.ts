import { describe, expect, it } from 'vitest'
import { buildQueryParams } from './baseApiService'

describe('buildQueryParams', () => {
  it.each([
    [{ limit: 0, q: '' }, '?limit=0'],
    [{ b: '2', a: '1' }, '?b=2&a=1'],
    [{ flag: false, gone: null, missing: undefined }, '?flag=false'],
    [{ q: 'a b&c=d/é' }, '?q=a+b%26c%3Dd%2F%C3%A9'],
    [{}, ''],
    [{ q: '' }, ''],
  ])('%j gives %s', (params, expected) => {
    expect(buildQueryParams(params)).toBe(expected)
  })
})
