/**
 * The one font stack of the interface and of message bodies in both
 * renderers (style.css gives the page and Tailwind's `font-sans` the same
 * list). Text fonts come before the colour-emoji fonts, with named fallbacks
 * ahead of the generic family: on systems where `sans-serif` resolves to an
 * emoji font, spaces and digits would otherwise be drawn from it.
 */
export const BODY_FONT_FAMILY =
  "system-ui, -apple-system, 'Segoe UI', Roboto, 'Helvetica Neue', 'Noto Sans', 'Liberation Sans', 'DejaVu Sans', Arial, 'Noto Sans CJK SC', 'Noto Sans CJK JP', 'Noto Sans CJK KR', sans-serif, 'Apple Color Emoji', 'Segoe UI Emoji', 'Noto Color Emoji'"

/** The filter that inverts a light message for the dark theme while keeping its hues. */
export const INVERT_FILTER = 'invert(1) hue-rotate(180deg)'
