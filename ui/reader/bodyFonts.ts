/** The system font stack message bodies are set in, in both renderers. */
export const BODY_FONT_FAMILY =
  "-apple-system, BlinkMacSystemFont, 'Segoe UI', Roboto, 'Helvetica Neue', Arial, sans-serif"

/** The filter that inverts a light message for the dark theme while keeping its hues. */
export const INVERT_FILTER = 'invert(1) hue-rotate(180deg)'
