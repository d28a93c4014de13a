/**
 * Full page load to an address of the interface. Leaving the single-page
 * state behind is the point: after a session change every store starts afresh.
 */
export function navigateTo(path: string): void {
  window.location.assign(path)
}
