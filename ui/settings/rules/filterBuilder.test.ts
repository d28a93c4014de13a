import { describe, expect, it } from 'vitest'
import { defaultSearchForm } from '@/mail/searchQueryBuilder'
import { buildRule, conditionsFromSearch, emptyActions, emptyConditions, type RuleActionsForm, type RuleConditionsForm } from './filterBuilder'

function conditions(changes: Partial<RuleConditionsForm>): RuleConditionsForm {
  return { ...emptyConditions(), ...changes }
}
function actions(changes: Partial<RuleActionsForm>): RuleActionsForm {
  return { ...emptyActions(), ...changes }
}

describe('the rule the builder makes', () => {
  it('lists every condition and action in the fixed order, texts trimmed', () => {
    const built = buildRule(
      conditions({ doesNotHave: ' draft ', from: ' ann@x.org', hasAttachment: true, subject: 'Invoice ', to: 'team@x.org', hasTheWords: 'paid' }),
      actions({ delete: true, forwardTo: '  b@y.org ', markImportant: true, label: 'work', star: true, markRead: true, skipInbox: true }),
    )
    expect(built).toEqual({
      problem: null,
      rule: {
        conditions: [
          { field: 'from', operator: 'contains', value: 'ann@x.org' },
          { field: 'to', operator: 'contains', value: 'team@x.org' },
          { field: 'subject', operator: 'contains', value: 'Invoice' },
          { field: 'body', operator: 'contains', value: 'paid' },
          { field: 'body', operator: 'not_contains', value: 'draft' },
          { field: 'has_attachment', operator: 'contains', value: '' },
        ],
        actions: [
          { type: 'move', value: 'Archive' },
          { type: 'mark_read' },
          { type: 'star' },
          { type: 'label', value: 'work' },
          { type: 'label', value: 'important' },
          { type: 'forward', value: 'b@y.org' },
          { type: 'delete' },
        ],
      },
    })
  })

  it.each<[string, Partial<RuleConditionsForm>, Partial<RuleActionsForm>, string | null]>([
    ['blank texts are no condition', { from: '   ', subject: '\t' }, { star: true }, 'noCondition'],
    ['the attachment box alone is a condition', { hasAttachment: true }, { star: true }, null],
    ['no action', { from: 'a@x.org' }, {}, 'noAction'],
    ['a blank forward address is no action', { from: 'a@x.org' }, { forwardTo: '  ' }, 'noAction'],
    ['"Does not have" alone', { doesNotHave: 'spam' }, { delete: true }, null],
  ])('%s', (_name, conditionChanges, actionChanges, problem) => {
    expect(buildRule(conditions(conditionChanges), actions(actionChanges)).problem).toBe(problem)
  })

  it('takes the matching fields of a search form', () => {
    const search = { ...defaultSearchForm('invoice'), from: 'ann@x.org', doesntHave: 'draft', hasAttachment: true, size: 5 }
    expect(conditionsFromSearch(search)).toEqual({
      from: 'ann@x.org',
      to: '',
      subject: '',
      hasTheWords: 'invoice',
      doesNotHave: 'draft',
      hasAttachment: true,
    })
  })
})
