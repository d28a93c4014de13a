import { describe, expect, it } from 'vitest'
import { checkSieveScript } from './sieveCheck'

describe('the Sieve script check', () => {
  it.each<[string, string, ReturnType<typeof checkSieveScript>]>([
    ['a blank script', ' \n\t\n', []],
    ['the list form of require', 'require ["fileinto"];\nif header :contains "from" "a" { fileinto "X"; }', []],
    ['the string form of require', 'require "fileinto";\nfileinto "X";', []],
    ['comments before require', '# generated\n\n  # rules\r\nrequire ["fileinto"];', []],
    ['a bracket comment before require', '/* header\n{ */ require "fileinto";', []],
    ['a brace inside a string', 'require "fileinto";\nif header :contains "subject" "{" { fileinto "a}b\\"{"; }', []],
    ['braces in comments', 'require "fileinto"; # {\n/* } } */ if true { keep; }', []],
    [
      'braces in a text block',
      'require "vacation";\nvacation text:\nHello {\n..{\n.\n;\nif true { keep; }',
      [],
    ],
    ['two opens and one close', 'require ["fileinto"];\nif true { if false { keep; }', [{ kind: 'unbalancedBraces', opens: 2, closes: 1 }]],
    ['another first statement', '# note\nkeep;\nrequire ["fileinto"];', [{ kind: 'missingRequire' }]],
    ['require as part of a word', 'requirefoo ["x"];', [{ kind: 'missingRequire' }]],
    [
      'both problems, braces first',
      'if true {\nkeep;',
      [{ kind: 'unbalancedBraces', opens: 1, closes: 0 }, { kind: 'missingRequire' }],
    ],
  ])('%s', (_name, script, problems) => {
    expect(checkSieveScript(script)).toEqual(problems)
  })
})
