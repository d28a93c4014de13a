/**
 * Finds the image-map area under a click on an image. WebKit does not look
 * up the map of an image inside a shadow root, so a click on such an image
 * reaches the page with the image as its target instead of the area.
 */

type Point = { x: number; y: number }

function numbers(coords: string | null): number[] {
  return (coords ?? '')
    .split(/[\s,]+/)
    .filter(Boolean)
    .map(Number)
    .filter((value) => Number.isFinite(value))
}

/** Whether an area of the given shape and coordinates covers a point given relative to the image. */
export function areaCovers(shape: string | null, coords: string | null, point: Point): boolean {
  const kind = (shape ?? 'rect').trim().toLowerCase()
  const c = numbers(coords)
  const { x, y } = point
  if (kind === 'default') return true
  if (kind === 'circle' || kind === 'circ') {
    if (c.length < 3) return false
    return (x - c[0]) ** 2 + (y - c[1]) ** 2 <= c[2] ** 2
  }
  if (kind === 'poly' || kind === 'polygon') {
    if (c.length < 6) return false
    let inside = false
    for (let i = 0, j = c.length - 2; i + 1 < c.length; j = i, i += 2) {
      const [xi, yi, xj, yj] = [c[i], c[i + 1], c[j], c[j + 1]]
      if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside
    }
    return inside
  }
  if (c.length < 4) return false
  return x >= Math.min(c[0], c[2]) && x < Math.max(c[0], c[2]) && y >= Math.min(c[1], c[3]) && y < Math.max(c[1], c[3])
}

/** The linked area of the image's map under a mouse event, if any. */
export function mapAreaAt(image: Element, event: MouseEvent): Element | null {
  if (image.localName !== 'img') return null
  const name = (image.getAttribute('usemap') ?? '').replace(/^#/, '')
  if (!name) return null
  const root = image.getRootNode() as ParentNode
  if (typeof root.querySelectorAll !== 'function') return null
  const map = Array.from(root.querySelectorAll('map')).find(
    (candidate) => candidate.getAttribute('name') === name || candidate.id === name,
  )
  if (!map) return null
  const box = image.getBoundingClientRect()
  const point = { x: event.clientX - box.left - image.clientLeft, y: event.clientY - box.top - image.clientTop }
  for (const area of Array.from(map.querySelectorAll('area'))) {
    if (areaCovers(area.getAttribute('shape'), area.getAttribute('coords'), point)) {
      // The first area covering the point decides, as in the engine's own hit test.
      return area.hasAttribute('href') ? area : null
    }
  }
  return null
}
