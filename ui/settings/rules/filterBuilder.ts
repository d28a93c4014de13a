/**
 * The rule builder's form and the record it makes: conditions and actions in
 * a fixed order, texts trimmed, and the two checks that keep an empty rule
 * from reaching the service.
 */
import type { FilterAction, FilterCondition, FilterInput } from '@/api/types'
import type { AdvancedSearchForm } from '@/mail/searchQueryBuilder'

export interface RuleConditionsForm {
  from: string
  to: string
  subject: string
  hasTheWords: string
  doesNotHave: string
  hasAttachment: boolean
}

export interface RuleActionsForm {
  skipInbox: boolean
  markRead: boolean
  star: boolean
  /** The chosen label's slug; empty for none. */
  label: string
  forwardTo: string
  delete: boolean
  markImportant: boolean
}

/** The folder "Skip the inbox" moves mail to. */
export const SKIP_INBOX_FOLDER = 'Archive'
/** The label slug of the importance mark. */
export const IMPORTANT_LABEL = 'important'

export function emptyConditions(): RuleConditionsForm {
  return { from: '', to: '', subject: '', hasTheWords: '', doesNotHave: '', hasAttachment: false }
}

export function emptyActions(): RuleActionsForm {
  return { skipInbox: false, markRead: false, star: false, label: '', forwardTo: '', delete: false, markImportant: false }
}

/** The search options a rule can match on, for "+ New filter" in search. */
export function conditionsFromSearch(search: Partial<AdvancedSearchForm>): RuleConditionsForm {
  return {
    from: search.from ?? '',
    to: search.to ?? '',
    subject: search.subject ?? '',
    hasTheWords: search.hasTheWords ?? '',
    doesNotHave: search.doesntHave ?? '',
    hasAttachment: Boolean(search.hasAttachment),
  }
}

export function buildConditions(form: RuleConditionsForm): FilterCondition[] {
  const texts: [keyof RuleConditionsForm, FilterCondition['field'], FilterCondition['operator']][] = [
    ['from', 'from', 'contains'],
    ['to', 'to', 'contains'],
    ['subject', 'subject', 'contains'],
    ['hasTheWords', 'body', 'contains'],
    ['doesNotHave', 'body', 'not_contains'],
  ]
  const conditions: FilterCondition[] = []
  for (const [key, field, operator] of texts) {
    const value = String(form[key]).trim()
    if (value) conditions.push({ field, operator, value })
  }
  if (form.hasAttachment) conditions.push({ field: 'has_attachment', operator: 'contains', value: '' })
  return conditions
}

export function buildActions(form: RuleActionsForm): FilterAction[] {
  const actions: FilterAction[] = []
  if (form.skipInbox) actions.push({ type: 'move', value: SKIP_INBOX_FOLDER })
  if (form.markRead) actions.push({ type: 'mark_read' })
  if (form.star) actions.push({ type: 'star' })
  if (form.label) actions.push({ type: 'label', value: form.label })
  if (form.markImportant) actions.push({ type: 'label', value: IMPORTANT_LABEL })
  const forwardTo = form.forwardTo.trim()
  if (forwardTo) actions.push({ type: 'forward', value: forwardTo })
  if (form.delete) actions.push({ type: 'delete' })
  return actions
}

export type RuleProblem = 'noCondition' | 'noAction'

/** Whether step one may move on: at least one text that is not blank, or the attachment box. */
export function conditionsProblem(form: RuleConditionsForm): RuleProblem | null {
  return buildConditions(form).length > 0 ? null : 'noCondition'
}

/** The record "Create rule" sends, or the problem that stops it. */
export function buildRule(
  conditions: RuleConditionsForm,
  actions: RuleActionsForm,
): { rule: FilterInput; problem: null } | { rule: null; problem: RuleProblem } {
  if (conditionsProblem(conditions)) return { rule: null, problem: 'noCondition' }
  const built = buildActions(actions)
  if (built.length === 0) return { rule: null, problem: 'noAction' }
  return { rule: { conditions: buildConditions(conditions), actions: built }, problem: null }
}
