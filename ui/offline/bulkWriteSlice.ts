/**
 * How many summaries one transaction of a bulk write takes. Each slice is one
 * transaction whose records are cloned on the page's thread, so the slice
 * bounds the longest task of a large write; the sizes were chosen by timing
 * 50,000-summary writes in both engines (bench/offline).
 */
export const BULK_WRITE_SLICE_CHROMIUM = 1000
export const BULK_WRITE_SLICE_WEBKIT = 1000

function isWebKit(): boolean {
  if (typeof navigator === 'undefined') return false
  const agent = navigator.userAgent
  return /AppleWebKit/.test(agent) && !/Chrome|Chromium|Edg\//.test(agent)
}

export function bulkWriteSlice(): number {
  return isWebKit() ? BULK_WRITE_SLICE_WEBKIT : BULK_WRITE_SLICE_CHROMIUM
}
