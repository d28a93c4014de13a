/** Stars, snoozes and labels on messages. */
import type { MessageSummary } from '@/api/types'
import type { ActionDeps } from './actionDeps'
import { errorText, rememberedCopies, removeFromCurrentList, showCurrentList } from './mailViewContext'

/** "Dec 24, 3:05 PM" in the device's language. */
export function snoozeWhenText(iso: string): string {
  const date = new Date(iso)
  if (Number.isNaN(date.getTime())) return iso
  return date.toLocaleString(undefined, { month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit' })
}

export function useMarkActions(deps: ActionDeps) {
  const { context } = deps

  /** The message view flipped the star already; every list follows, and the service is told. */
  async function starFromView(message: Pick<MessageSummary, '_id' | 'isStarred'>): Promise<void> {
    const { mailboxId } = context.mailbox()
    const starred = message.isStarred
    const copies = rememberedCopies(context, message._id)
    for (const copy of copies) copy.isStarred = starred
    showCurrentList(context)
    if (!mailboxId) return
    try {
      await context.api.setStarred(mailboxId, message._id, starred)
    } catch (error) {
      console.error('Star toggle failed:', error)
      for (const copy of copies) copy.isStarred = !starred
      message.isStarred = !starred
      showCurrentList(context)
      context.toasts.error("Couldn't update star", errorText(error))
    }
  }

  /** Stars every selected message when one of them has none, else takes every star away. */
  async function starSelection(): Promise<void> {
    const selected = new Set(context.layout.selectedMessages.value)
    const messages = context.layout.messages.value.filter((message) => selected.has(message._id))
    const star = messages.some((message) => !message.isStarred)
    for (const message of messages) {
      if (message.isStarred !== star) await context.layout.toggleStar(message._id)
    }
  }

  async function snooze(id: string, when: string | null | undefined): Promise<void> {
    const { mailboxId } = context.mailbox()
    // "Someday" carries no time: there is nothing to wake the message at.
    if (!mailboxId || !id || !when) return
    try {
      await context.api.snoozeMessage(mailboxId, id, when, context.layout.activeFolder.value)
      context.recentlyActed.add([id])
      removeFromCurrentList(context, [id])
      context.toasts.success('Snoozed', `Back in Inbox ${snoozeWhenText(when)}`)
      context.triggerRefresh()
    } catch (error) {
      console.error('Snooze failed:', error)
      context.toasts.error('Snooze failed', errorText(error, 'Could not snooze message'))
    }
  }

  function setLabelLocally(id: string, slug: string, present: boolean): void {
    for (const copy of rememberedCopies(context, id)) {
      const held = copy.labelSlugs ?? []
      if (present && !held.includes(slug)) copy.labelSlugs = [...held, slug]
      if (!present && held.includes(slug)) copy.labelSlugs = held.filter((entry) => entry !== slug)
    }
  }

  async function applyLabels(id: string, slugs: readonly string[]): Promise<void> {
    const store = context.labels(context.mailbox().mailboxId)
    for (const slug of slugs) {
      await store.applyLabel(id, slug)
      setLabelLocally(id, slug, true)
    }
  }

  async function removeLabels(id: string, slugs: readonly string[]): Promise<void> {
    const store = context.labels(context.mailbox().mailboxId)
    for (const slug of slugs) {
      await store.removeLabel(id, slug)
      setLabelLocally(id, slug, false)
    }
  }

  async function labelSelection(added: readonly string[], removed: readonly string[]): Promise<void> {
    for (const id of [...context.layout.selectedMessages.value]) {
      if (added.length > 0) await applyLabels(id, added)
      if (removed.length > 0) await removeLabels(id, removed)
    }
  }

  /** Labels every selected message carries: where the selection's label picker starts. */
  function sharedLabels(): string[] {
    const selected = new Set(context.layout.selectedMessages.value)
    const messages = context.layout.messages.value.filter((message) => selected.has(message._id))
    if (messages.length === 0) return []
    return (messages[0]?.labelSlugs ?? []).filter((slug) => messages.every((message) => message.labelSlugs?.includes(slug)))
  }

  async function markImportant(important: boolean): Promise<void> {
    for (const id of [...context.layout.selectedMessages.value]) {
      try {
        if (important) await applyLabels(id, ['important'])
        else await removeLabels(id, ['important'])
        for (const copy of rememberedCopies(context, id)) copy.isImportant = important
      } catch {
        // Importance marks are best effort.
      }
    }
    showCurrentList(context)
  }

  function labelClick(slug: string): void {
    context.layout.setSearchQuery(`label:${slug}`)
  }

  return {
    starFromView,
    starSelection,
    snooze,
    applyLabels,
    removeLabels,
    labelSelection,
    sharedLabels,
    markImportant,
    labelClick,
  }
}
