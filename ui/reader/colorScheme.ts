/**
 * How a message body is coloured. In the dark theme a message that brings its
 * own colours is inverted (designed newsletters stay legible and keep their
 * contrast); a message without colours simply gets dark text colours.
 */
export type BodyColorScheme = 'light' | 'dark' | 'invert'

const BGCOLOR_ATTRIBUTE = /bgcolor\s*=/i
const BACKGROUND_PROPERTY = /background(?:-color)?\s*:/i
/** "color" not preceded by "-", a letter, digit or underscore (so not border-color, not bgcolor). */
const COLOR_PROPERTY = /(?:^|[^-a-z0-9_])color\s*:/i

export function setsOwnColors(html: string): boolean {
  return BGCOLOR_ATTRIBUTE.test(html) || BACKGROUND_PROPERTY.test(html) || COLOR_PROPERTY.test(html)
}

export function bodyColorScheme(html: string, darkTheme: boolean): BodyColorScheme {
  if (!darkTheme) return 'light'
  return setsOwnColors(html) ? 'invert' : 'dark'
}
