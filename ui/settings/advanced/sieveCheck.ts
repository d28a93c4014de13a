/**
 * A quick look at a hand-written Sieve script before it is sent: braces must
 * pair up and the script must open with a `require`. Braces and words inside
 * quoted strings, `text:` blocks and comments are data, not structure, so
 * they are skipped. The service compiles every script it stores; its message
 * is the final word.
 */

export type SieveProblem =
  | { kind: 'unbalancedBraces'; opens: number; closes: number }
  | { kind: 'missingRequire' }

interface ScriptStructure {
  opens: number
  closes: number
  /** The script with comments removed and every string or text block reduced to `""`. */
  code: string
}

function isWordCharacter(character: string | undefined): boolean {
  return character !== undefined && /[A-Za-z0-9_]/.test(character)
}

/** Index just past the end of the line that contains `from` (after its LF), or the script's end. */
function endOfLine(script: string, from: number): number {
  const newline = script.indexOf('\n', from)
  return newline < 0 ? script.length : newline + 1
}

/**
 * Where a `text:` block starting at `start` ends: after the line holding
 * only "." (a line starting ".." is an escaped dot). Null when `start` is
 * not a text block opener (it must be followed by blanks, an optional hash
 * comment and a line break).
 */
function textBlockEnd(script: string, start: number): number | null {
  let position = start + 'text:'.length
  while (script[position] === ' ' || script[position] === '\t') position++
  if (script[position] === '#') position = endOfLine(script, position) - 1
  if (script[position] === '\r') position++
  if (script[position] !== '\n') return null
  position++
  while (position < script.length) {
    const lineEnd = endOfLine(script, position)
    const line = script.slice(position, lineEnd).replace(/\r?\n$/, '')
    if (line === '.') return lineEnd
    position = lineEnd
  }
  return script.length
}

function scanStructure(script: string): ScriptStructure {
  let opens = 0
  let closes = 0
  let code = ''
  let position = 0
  while (position < script.length) {
    const character = script[position]
    if (character === '#') {
      position = endOfLine(script, position)
      code += '\n'
    } else if (character === '/' && script[position + 1] === '*') {
      const close = script.indexOf('*/', position + 2)
      position = close < 0 ? script.length : close + 2
      code += ' '
    } else if (character === '"') {
      position++
      while (position < script.length && script[position] !== '"') position += script[position] === '\\' ? 2 : 1
      position++
      code += '""'
    } else if (
      (character === 't' || character === 'T') &&
      !isWordCharacter(script[position - 1]) &&
      script.slice(position, position + 5).toLowerCase() === 'text:' &&
      textBlockEnd(script, position) !== null
    ) {
      position = textBlockEnd(script, position) as number
      code += '""\n'
    } else {
      if (character === '{') opens++
      else if (character === '}') closes++
      code += character
      position++
    }
  }
  return { opens, closes, code }
}

/** The problems of a script, in the order they are listed; none for a blank script. */
export function checkSieveScript(script: string): SieveProblem[] {
  if (!script.trim()) return []
  const problems: SieveProblem[] = []
  const { opens, closes, code } = scanStructure(script)
  if (opens !== closes) problems.push({ kind: 'unbalancedBraces', opens, closes })
  const firstStatement = code.trimStart()
  // Both forms declare extensions: `require "fileinto";` and `require ["fileinto", "imap4flags"];`.
  if (firstStatement && !/^require\s*[["]/i.test(firstStatement)) problems.push({ kind: 'missingRequire' })
  return problems
}
