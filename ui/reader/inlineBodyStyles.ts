/** The style sheet of the inline renderer's shadow root, by colour scheme. */
import { BODY_CONTAINER_CLASS } from './cssGuard'
import { BODY_FONT_FAMILY, INVERT_FILTER } from './bodyFonts'
import type { BodyColorScheme } from './colorScheme'

const BASE = `
:host { display: block; contain: layout paint style; overflow: hidden; }
.${BODY_CONTAINER_CLASS} {
  font-family: ${BODY_FONT_FAMILY};
  font-size: 14px;
  line-height: 1.45;
  overflow-wrap: break-word;
  word-break: break-word;
  overflow-x: auto;
}
.${BODY_CONTAINER_CLASS} img { max-width: 100%; height: auto; }
.${BODY_CONTAINER_CLASS} table { max-width: 100%; }
.${BODY_CONTAINER_CLASS} pre { white-space: pre-wrap; }
.${BODY_CONTAINER_CLASS} blockquote {
  margin: 0.5em 0;
  padding-left: 0.75em;
  border-left: 3px solid #d1d5db;
  color: #6b7280;
}
`

const SCHEMES: Record<BodyColorScheme, string> = {
  light: `
.${BODY_CONTAINER_CLASS} { color: #374151; background: #ffffff; }
.${BODY_CONTAINER_CLASS} a { color: #2563eb; }
`,
  dark: `
.${BODY_CONTAINER_CLASS} { color: #dfe4ec; background: #191d26; }
.${BODY_CONTAINER_CLASS} a { color: #3ecbe8; }
.${BODY_CONTAINER_CLASS} blockquote { border-left-color: #313848; color: #929aac; }
`,
  invert: `
.${BODY_CONTAINER_CLASS} { background: #dbdfe7; color: #374151; filter: ${INVERT_FILTER}; }
.${BODY_CONTAINER_CLASS} img, .${BODY_CONTAINER_CLASS} picture, .${BODY_CONTAINER_CLASS} video { filter: ${INVERT_FILTER}; }
.${BODY_CONTAINER_CLASS} img[data-blocked-src] { filter: none; }
`,
}

export function inlineBodyStyleSheet(scheme: BodyColorScheme): string {
  return BASE + SCHEMES[scheme]
}
