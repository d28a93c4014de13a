/**
 * Query parameters of the address the page was opened with. Redirects and
 * in-app navigation rewrite the address later (the route guard drops the
 * query), so what the page was launched as is read once and kept.
 */
let openedAsPhone: boolean | null = null

/** Whether the page was opened with `shell=phone`, as the web preview's phone frame does. */
export function openedWithPhoneShellQuery(): boolean {
  if (openedAsPhone === null) {
    try {
      openedAsPhone = new URLSearchParams(window.location.search).get('shell') === 'phone'
    } catch {
      openedAsPhone = false
    }
  }
  return openedAsPhone
}
