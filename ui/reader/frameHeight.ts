/**
 * Height of the frame renderer: the frame is as tall as its content, so the
 * message scrolls with the page rather than inside a box of its own.
 */

export const MIN_FRAME_HEIGHT = 32
/** Room below the content so that the last line's descenders are never cut. */
const HEIGHT_PADDING = 8
/** Changes this small are measurement noise and are ignored. */
const HEIGHT_TOLERANCE = 2

export interface FrameMetrics {
  bodyScrollHeight: number
  bodyOffsetHeight: number
  rootScrollHeight: number
  rootOffsetHeight: number
  /** Height of the frame's own viewport. */
  viewportHeight: number
}

export function readFrameMetrics(doc: Document): FrameMetrics | null {
  const body = doc.body
  const root = doc.documentElement
  if (!body || !root) return null
  return {
    bodyScrollHeight: body.scrollHeight,
    bodyOffsetHeight: body.offsetHeight,
    rootScrollHeight: root.scrollHeight,
    rootOffsetHeight: root.offsetHeight,
    viewportHeight: root.clientHeight,
  }
}

/**
 * The height to set, or null when the last height set is close enough.
 *
 * The root's scroll height is never less than the frame's own height, so it
 * only counts when it exceeds it (content overflowing the frame): counted
 * always, it would hand every measurement the frame's height back plus the
 * padding, and the frame would grow on each window resize.
 */
export function nextFrameHeight(metrics: FrameMetrics, lastHeight: number | null): number | null {
  const rootOverflow = metrics.rootScrollHeight > metrics.viewportHeight ? metrics.rootScrollHeight : 0
  const content = Math.max(
    metrics.bodyScrollHeight || 0,
    metrics.bodyOffsetHeight || 0,
    rootOverflow || 0,
    metrics.rootOffsetHeight || 0,
  )
  const height = Math.max(MIN_FRAME_HEIGHT, Math.ceil(content) + HEIGHT_PADDING)
  if (lastHeight !== null && Math.abs(height - lastHeight) <= HEIGHT_TOLERANCE) return null
  return height
}
