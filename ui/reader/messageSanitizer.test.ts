// The sanitizer's configuration and hooks are exercised against hostile mail in
// a real browser (e2e/browser/reader.test.mjs). This test covers the engine
// check: happy-dom cannot support DOMPurify, which then lets markup through.
import { expect, test } from 'vitest'
import { sanitizeMessageHtml } from './messageSanitizer'

test('where the sanitizer cannot work, a body is shown as its text only', () => {
  const fragment = sanitizeMessageHtml('<p onclick="x()">Hello <b>there</b></p><script>alert(1)</script><img src=x onerror=y>')
  const holder = document.createElement('div')
  holder.append(fragment)
  expect(holder.querySelectorAll('script, img, b, [onclick]')).toHaveLength(0)
  expect(holder.textContent).toBe('Hello there')
})
