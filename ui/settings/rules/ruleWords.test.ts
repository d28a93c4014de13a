import { describe, expect, it } from 'vitest'
import type { Filter } from '@/api/types'
import { setLocale, translate } from '@/shell/i18n'
import { describeActions, describeConditions } from './ruleWords'

const t = (key: string, values?: Record<string, unknown>) => translate(key, values)

describe('a rule in words', () => {
  it.each<[string, Partial<Filter>, string]>([
    ['every builder condition', {
      conditions: [
        { field: 'from', operator: 'contains', value: 'ann@x.org' },
        { field: 'to', operator: 'contains', value: 'team@x.org' },
        { field: 'subject', operator: 'contains', value: 'Invoice' },
        { field: 'body', operator: 'contains', value: 'paid' },
        { field: 'body', operator: 'not_contains', value: 'draft' },
        { field: 'has_attachment', operator: 'contains', value: '' },
        { field: 'size', operator: 'larger', value: '5MB' },
      ],
    }, 'from: ann@x.org, to: team@x.org, subject: Invoice, contains "paid", not "draft", has attachment, 5MB'],
    ['only "Does not have"', { conditions: [{ field: 'body', operator: 'not_contains', value: 'spam' }] }, 'not "spam"'],
    ['single shape, operator not worded', { field: 'subject', operator: 'starts_with', value: 'Re:' }, 'subject: Re:'],
    ['single shape without operator', { field: 'body', value: 'hello' }, 'contains "hello"'],
    ['single shape on attachments', { field: 'has_attachment' }, 'has attachment'],
    ['no conditions and no field', {}, 'any message'],
    ['a field without value', { field: 'from', value: '' }, 'any message'],
  ])('When: %s', (_name, rule, words) => {
    expect(describeConditions(rule, t)).toBe(words)
  })

  it.each<[string, Partial<Filter>, string]>([
    ['every builder action in order', {
      actions: [
        { type: 'move', value: 'ARCHIVE' },
        { type: 'move', value: 'Receipts' },
        { type: 'mark_read' },
        { type: 'star' },
        { type: 'label', value: 'work' },
        { type: 'label', value: 'important' },
        { type: 'forward', value: 'b@y.org' },
        { type: 'delete' },
        { type: 'never_spam' },
      ],
    }, 'skip the inbox, skip the inbox → Receipts, mark as read, star it, apply label work, mark important, forward to b@y.org, delete it'],
    ['single shape move elsewhere', { action: 'move', actionValue: 'Receipts' }, 'skip the inbox → Receipts'],
    ['single shape label', { action: 'label', actionValue: 'news' }, 'apply label news'],
    ['no actions', {}, 'do nothing'],
    ['only unknown actions', { actions: [{ type: 'stream' }] }, 'do nothing'],
  ])('Then: %s', (_name, rule, words) => {
    expect(describeActions(rule, t)).toBe(words)
  })

  it('takes its words from the active language', () => {
    setLocale('de')
    try {
      expect(describeConditions({ conditions: [{ field: 'from', operator: 'contains', value: 'a@x.org' }] }, t)).toBe('von: a@x.org')
      expect(describeActions({ actions: [{ type: 'move', value: 'Archive' }, { type: 'label', value: 'work' }] }, t)).toBe(
        'Posteingang überspringen, Label work zuweisen',
      )
    } finally {
      setLocale('en')
    }
  })
})
