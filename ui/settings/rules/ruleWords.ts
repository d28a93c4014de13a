/**
 * A rule in words for the Rules page: the "When" line from its conditions and
 * the "Then" line from its actions. Both shapes of a rule are read: the
 * builder's lists and the one-line filter's single condition and action.
 */
import type { Filter, FilterAction, FilterCondition } from '@/api/types'

/** Catalogue lookup; the words come from the active language. */
export type Translate = (key: string, values?: Record<string, unknown>) => string

function conditionWords(condition: Partial<FilterCondition>, t: Translate): string {
  const value = condition.value ?? ''
  switch (condition.field) {
    case 'from':
      return `${t('rules.matchFrom')} ${value}`
    case 'to':
      return `${t('rules.matchTo')} ${value}`
    case 'subject':
      return `${t('rules.matchSubject')} ${value}`
    case 'body':
      return condition.operator === 'not_contains'
        ? `${t('rules.matchNot')} "${value}"`
        : `${t('rules.matchContains')} "${value}"`
    case 'has_attachment':
      return t('rules.matchHasAttachment')
    default:
      return value
  }
}

/** The "When" line. */
export function describeConditions(rule: Partial<Filter>, t: Translate): string {
  if (Array.isArray(rule.conditions) && rule.conditions.length > 0) {
    return rule.conditions.map((condition) => conditionWords(condition, t)).join(', ')
  }
  if (rule.field === 'has_attachment') return t('rules.matchHasAttachment')
  if (rule.field && rule.value) {
    // The one-line filter's "equals", "starts with" and "ends with" read like "contains" here.
    return conditionWords({ field: rule.field, operator: rule.operator || 'contains', value: rule.value }, t)
  }
  return t('rules.matchAnyMessage')
}

function actionWords(action: Partial<FilterAction>, t: Translate): string | null {
  const value = action.value ?? ''
  switch (action.type) {
    case 'move':
      return value.toLowerCase() === 'archive' ? t('rules.actionSkipInbox') : `${t('rules.actionSkipInbox')} → ${value}`
    case 'mark_read':
      return t('rules.actionMarkRead')
    case 'star':
      return t('rules.actionStar')
    case 'label':
      return value === 'important' ? t('rules.actionMarkImportant') : t('rules.actionApplyLabel', { slug: value })
    case 'forward':
      return `${t('rules.actionForwardTo')} ${value}`
    case 'delete':
      return t('rules.actionDelete')
    default:
      return null
  }
}

/** The "Then" line. */
export function describeActions(rule: Partial<Filter>, t: Translate): string {
  const actions: Partial<FilterAction>[] =
    Array.isArray(rule.actions) && rule.actions.length > 0
    ? rule.actions
    : rule.action
      ? [{ type: rule.action, value: rule.actionValue }]
      : []
  const words = actions.map((action) => actionWords(action, t)).filter((text): text is string => Boolean(text))
  return words.length > 0 ? words.join(', ') : t('rules.actionDoNothing')
}
