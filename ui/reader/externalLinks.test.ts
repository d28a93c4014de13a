import { afterEach, describe, expect, test, vi } from 'vitest'
import { openExternalUrl, openableUrl } from './externalLinks'

afterEach(() => {
  delete window.__QUORVEL_HOST__
})

test.each([
  ['https://example.com/a?b=c', 'https://example.com/a?b=c'],
  ['HTTP://Example.COM', 'http://example.com/'],
  [' mailto:ann@example.com ', 'mailto:ann@example.com'],
  ['tel:+4912345', 'tel:+4912345'],
  ['javascript:alert(1)', null],
  ['data:text/html,<b>x</b>', null],
  ['file:///etc/passwd', null],
  ['ftp://example.com', null],
  ['http:example.com', null],
  ['page.html', null],
  ['//example.com', null],
  ['', null],
])('openable form of %j', (href, expected) => {
  expect(openableUrl(href)).toBe(expected)
})

describe('opening', () => {
  test('the desktop host opens allowed addresses and is never asked for others', async () => {
    const invoke = vi.fn().mockResolvedValue(null)
    window.__QUORVEL_HOST__ = { invoke }
    const open = vi.spyOn(window, 'open')
    await openExternalUrl('https://example.com/x')
    await openExternalUrl('file:///etc/passwd')
    expect(invoke.mock.calls).toEqual([['opener', 'open_url', { url: 'https://example.com/x' }]])
    expect(open).not.toHaveBeenCalled()
  })

  test('a refusal of the host is logged, not thrown', async () => {
    window.__QUORVEL_HOST__ = { invoke: vi.fn().mockRejectedValue(new Error('refused')) }
    const log = vi.spyOn(console, 'error').mockImplementation(() => {})
    await expect(openExternalUrl('mailto:a@b.c')).resolves.toBeUndefined()
    expect(log).toHaveBeenCalledWith('Failed to open link:', expect.any(Error))
  })

  test('a browser opens a new tab without opener or referrer', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null)
    await openExternalUrl('https://example.com/x')
    expect(open).toHaveBeenCalledWith('https://example.com/x', '_blank', 'noopener,noreferrer')
  })
})
