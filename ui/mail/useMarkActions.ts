/** Stars, snoozes and labels on messages. */
import type { MessageSummary } from '@/api/types'
import { translate } from '@/shell/i18n'
import type { ActionDeps } from './actionDeps'
import { reportOutcome, runSequentially } from './actionOutcome'
import { actionText, actionWording, emailCount } from './actionTexts'
import { everyCopy, expandRows, removeEverywhere, showChangedCopies, type ActionTarget } from './actionTargets'
import { variantsInUse } from './list/starVariants'
import { errorText } from './mailViewContext'

/** "Dec 24, 3:05 PM" in the device's language. */
export function snoozeWhenText(iso: string): string {
  const date = new Date(iso)
  if (Number.isNaN(date.getTime())) return iso
  return date.toLocaleString(undefined, { month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit' })
}

/**
 * "Someday" has no date, but the service wakes every snoozed message at some
 * time; ten years ahead stands for "until the user brings it back".
 */
export const SOMEDAY_YEARS = 10

export function somedayTime(now: Date = new Date()): string {
  const at = new Date(now.getTime())
  at.setFullYear(at.getFullYear() + SOMEDAY_YEARS)
  return at.toISOString()
}

type StarState = Pick<MessageSummary, 'isStarred' | 'starVariant'>

function writeStar(copy: MessageSummary, state: StarState): void {
  copy.isStarred = state.isStarred
  if (state.starVariant) copy.starVariant = state.starVariant
  else delete copy.starVariant
}

export function useMarkActions(deps: ActionDeps) {
  const { context } = deps

  function selectedTargets(): ActionTarget[] {
    return expandRows(context, [...context.layout.selectedMessages.value])
  }

  /** The shown messages behind the selected rows' identifiers (stars and labels act on these). */
  function selectedShown(): MessageSummary[] {
    const selected = new Set(context.layout.selectedMessages.value)
    return context.layout.filteredMessages.value.filter((message) => selected.has(message._id))
  }

  async function withProgress<T>(action: string, total: number, run: (step: (done: number) => void) => Promise<T>): Promise<T> {
    deps.bulkProgress.value = { action, current: 0, total }
    try {
      return await run((done) => {
        deps.bulkProgress.value = { action, current: done, total }
      })
    } finally {
      deps.bulkProgress.value = null
    }
  }

  // ---------------------------------------------------------------- stars

  /**
   * Saves a star value: a variant stars the message in that style, none
   * unstars it. Every held copy follows at once and goes back when the
   * service refuses. Resolves whether it went through.
   */
  async function saveStar(id: string, variant: string | null, notify = true): Promise<{ ok: boolean; error?: unknown }> {
    const { mailboxId } = context.mailbox()
    const copies = everyCopy(context, id)
    const before = new Map(copies.map((copy) => [copy, { isStarred: copy.isStarred, starVariant: copy.starVariant }]))
    for (const copy of copies) writeStar(copy, { isStarred: variant !== null, starVariant: variant ?? undefined })
    showChangedCopies(context)
    if (!mailboxId) return { ok: true }
    try {
      await context.api.setStarVariant(mailboxId, id, variant)
      return { ok: true }
    } catch (error) {
      console.error('Star toggle failed:', error)
      for (const [copy, state] of before) writeStar(copy, state)
      showChangedCopies(context)
      if (notify) context.toasts.error(actionText('starFailed'), errorText(error))
      return { ok: false, error }
    }
  }

  /** The star button of a row: the value it chose, saved on the row's newest message. */
  async function setStarVariant(id: string, variant: string | null): Promise<void> {
    if (!id) return
    await saveStar(id, variant)
  }

  /** The message view flipped the star already; every list follows, and the service is told. */
  async function starFromView(message: Pick<MessageSummary, '_id' | 'isStarred'>): Promise<void> {
    const { mailboxId } = context.mailbox()
    const starred = message.isStarred
    const copies = everyCopy(context, message._id)
    for (const copy of copies) copy.isStarred = starred
    showChangedCopies(context)
    if (!mailboxId) return
    try {
      await context.api.setStarred(mailboxId, message._id, starred)
    } catch (error) {
      console.error('Star toggle failed:', error)
      for (const copy of copies) copy.isStarred = !starred
      message.isStarred = !starred
      showChangedCopies(context)
      context.toasts.error(actionText('starFailed'), errorText(error))
    }
  }

  /** Stars every selected message when one of them has none, else takes every star away; one after another. */
  async function starSelection(): Promise<void> {
    const messages = selectedShown()
    if (messages.length === 0) return
    const star = messages.some((message) => !message.isStarred)
    const variant = star ? (variantsInUse(context.settings().starsInUse)[0] ?? 'yellow-star') : null
    const changing = messages.filter((message) => message.isStarred !== star)
    const ids = changing.map((message) => message._id)
    const tally = await withProgress('star', ids.length, (step) =>
      runSequentially(
        ids,
        async (id) => {
          const outcome = await saveStar(id, variant, false)
          if (!outcome.ok) throw outcome.error
        },
        () => undefined,
        step,
      ),
    )
    if (tally.succeeded < tally.total) context.toasts.error(actionText('starFailed'), errorText(tally.firstError))
  }

  // ---------------------------------------------------------------- snooze

  async function snoozeTargets(targets: readonly ActionTarget[], at: string, onEach?: (done: number) => void) {
    const { mailboxId } = context.mailbox()
    const byId = new Map(targets.map((target) => [target.id, target]))
    const tally = await runSequentially(
      [...byId.keys()],
      (id) => context.api.snoozeMessage(mailboxId, id, at, (byId.get(id) as ActionTarget).slug),
      (_id, error) => console.error('Snooze failed:', error),
      onEach,
    )
    const done = targets.filter((target) => !tally.failed.has(target.id))
    context.recentlyActed.add(done.map((target) => target.id))
    removeEverywhere(context, done)
    if (done.length > 0) context.triggerRefresh()
    return tally
  }

  /** The wake-up time to send and the notice's text; "Someday" (no time) never shows its stand-in date. */
  function snoozePlan(when: string | null | undefined): { at: string; text: string } {
    if (!when) return { at: somedayTime(), text: actionText('untilBroughtBack') }
    return { at: when, text: translate('toasts.snoozedBack', { when: snoozeWhenText(when) }) }
  }

  async function snooze(id: string, when: string | null | undefined): Promise<void> {
    const { mailboxId } = context.mailbox()
    if (!mailboxId || !id) return
    const plan = snoozePlan(when)
    const tally = await snoozeTargets(expandRows(context, [id]), plan.at)
    if (tally.succeeded === tally.total) context.toasts.success(actionWording('snooze').done, plan.text)
    else if (tally.succeeded === 0) context.toasts.error(actionText('snoozeFailed'), errorText(tally.firstError, actionText('couldNotSnooze')))
    else reportOutcome(context.toasts, actionWording('snooze', plan.text), tally)
  }

  async function snoozeSelection(when: string | null | undefined): Promise<void> {
    const targets = selectedTargets()
    if (targets.length === 0 || !context.mailbox().mailboxId) return
    const plan = snoozePlan(when)
    context.layout.clearSelection()
    const tally = await withProgress('snooze', targets.length, (step) => snoozeTargets(targets, plan.at, step))
    reportOutcome(context.toasts, actionWording('snooze', plan.text), tally)
  }

  const backInInbox = (count: number) => actionWording('unsnooze', actionText('emailsBackInInbox', { emails: emailCount(count) }))

  async function unsnoozeTargets(targets: readonly ActionTarget[], onEach?: (done: number) => void) {
    const { mailboxId } = context.mailbox()
    const tally = await runSequentially(
      targets.map((target) => target.id),
      (id) => context.api.unsnoozeMessage(mailboxId, id),
      (id, error) => console.error('Unsnooze failed for', id, error),
      onEach,
    )
    const done = targets.filter((target) => !tally.failed.has(target.id))
    context.recentlyActed.add(done.map((target) => target.id))
    removeEverywhere(context, done)
    if (done.length > 0) context.triggerRefresh()
    return tally
  }

  /** Brings snoozed messages back to the Inbox now: the row's, or the open conversation's. */
  async function unsnooze(ids: readonly string[]): Promise<void> {
    if (!context.mailbox().mailboxId || ids.length === 0) return
    const targets = expandRows(context, ids).filter((target) => target.slug === 'snoozed')
    if (targets.length === 0) return
    const tally = await unsnoozeTargets(targets)
    if (tally.succeeded > 0 && context.layout.viewingThreadMessages.value.some((message) => ids.includes(message._id))) {
      context.layout.closeEmailView()
    }
    reportOutcome(context.toasts, backInInbox(tally.total), tally)
  }

  async function unsnoozeSelection(): Promise<void> {
    const targets = selectedTargets().filter((target) => target.slug === 'snoozed')
    if (targets.length === 0 || !context.mailbox().mailboxId) return
    context.layout.clearSelection()
    const tally = await withProgress('unsnooze', targets.length, (step) => unsnoozeTargets(targets, step))
    reportOutcome(context.toasts, backInInbox(tally.total), tally)
  }

  // ---------------------------------------------------------------- labels

  function setLabelLocally(id: string, slug: string, present: boolean): void {
    for (const copy of everyCopy(context, id)) {
      const held = copy.labelSlugs ?? []
      if (present && !held.includes(slug)) copy.labelSlugs = [...held, slug]
      if (!present && held.includes(slug)) copy.labelSlugs = held.filter((entry) => entry !== slug)
      if (slug === 'important') copy.isImportant = present
    }
  }

  /**
   * Applies or removes each label in turn; the local copies change only where
   * the service agreed. Resolves with the first failure's message, or null
   * when all went through.
   */
  async function changeLabels(id: string, slugs: readonly string[], present: boolean): Promise<string | null> {
    const store = context.labels(context.mailbox().mailboxId)
    let failure: string | null = null
    for (const slug of slugs) {
      const outcome = present ? await store.applyLabel(id, slug) : await store.removeLabel(id, slug)
      if (outcome.ok) setLabelLocally(id, slug, present)
      else failure ??= outcome.error || 'Please try again'
    }
    return failure
  }

  function reportLabels(failure: string | null): void {
    showChangedCopies(context)
    if (failure === null) context.toasts.success(translate('toasts.labelsUpdated'))
    else context.toasts.error(actionText('labelsFailed'), failure)
  }

  async function applyLabels(id: string, slugs: readonly string[]): Promise<void> {
    reportLabels(await changeLabels(id, slugs, true))
  }

  async function removeLabels(id: string, slugs: readonly string[]): Promise<void> {
    reportLabels(await changeLabels(id, slugs, false))
  }

  async function labelSelection(added: readonly string[], removed: readonly string[]): Promise<void> {
    await labelMessages(
      selectedShown().map((message) => message._id),
      added,
      removed,
    )
  }

  /** Adds and takes away labels on the given messages, with one notice for all of them. */
  async function labelMessages(ids: readonly string[], added: readonly string[], removed: readonly string[]): Promise<void> {
    let failure: string | null = null
    await withProgress('label', ids.length, async (step) => {
      let done = 0
      for (const id of ids) {
        const addFailure = added.length > 0 ? await changeLabels(id, added, true) : null
        const removeFailure = removed.length > 0 ? await changeLabels(id, removed, false) : null
        failure ??= addFailure ?? removeFailure
        step((done += 1))
      }
    })
    reportLabels(failure)
  }

  /** Labels every selected message carries: where the selection's label picker starts. */
  function sharedLabels(): string[] {
    const messages = selectedShown()
    if (messages.length === 0) return []
    return (messages[0]?.labelSlugs ?? []).filter((slug) => messages.every((message) => message.labelSlugs?.includes(slug)))
  }

  /** The importance keys: the label "important" on every selected message; the marker changes only where it was saved. */
  async function markImportant(important: boolean): Promise<void> {
    await markImportantIds(
      selectedShown().map((message) => message._id),
      important,
    )
  }

  /** The label "important" on the given messages; only a failure is worth a notice. */
  async function markImportantIds(ids: readonly string[], important: boolean): Promise<void> {
    const failure = await setLabel(ids, 'important', important)
    if (failure !== null) context.toasts.error(actionText('importantFailed'), failure)
  }

  /** One label on or off for each message, quietly; resolves with the first failure's message, or null. */
  async function setLabel(ids: readonly string[], slug: string, present: boolean): Promise<string | null> {
    let failure: string | null = null
    for (const id of ids) failure ??= await changeLabels(id, [slug], present)
    showChangedCopies(context)
    return failure
  }

  function labelClick(slug: string): void {
    context.layout.setSearchQuery(`label:${slug}`)
  }

  return {
    setStarVariant,
    starFromView,
    starSelection,
    snooze,
    snoozeSelection,
    unsnooze,
    unsnoozeSelection,
    applyLabels,
    removeLabels,
    labelSelection,
    labelMessages,
    sharedLabels,
    markImportant,
    markImportantIds,
    setLabel,
    labelClick,
  }
}
