/**
 * How the labels page names a label's place in the tree and which parents it
 * may choose. A label may never move under itself or one of its own
 * descendants: that would cut the whole branch off from the top level.
 */
import type { MailLabel } from '@/mail/useLabelStore'

export type LabelPlace = { nested: false } | { nested: true; parent: string }

/** The parent by its display name when it is listed, else by its slug. */
export function labelPlace(label: Pick<MailLabel, 'parentSlug'>, labels: readonly MailLabel[]): LabelPlace {
  if (!label.parentSlug) return { nested: false }
  const parent = labels.find((candidate) => candidate.slug === label.parentSlug)
  return { nested: true, parent: parent?.displayName || label.parentSlug }
}

/** The slug and every slug below it; a cycle already stored ends the walk. */
export function slugAndDescendants(slug: string, labels: readonly MailLabel[]): Set<string> {
  const found = new Set([slug])
  let grew = true
  while (grew) {
    grew = false
    for (const label of labels) {
      if (label.parentSlug && found.has(label.parentSlug) && !found.has(label.slug)) {
        found.add(label.slug)
        grew = true
      }
    }
  }
  return found
}

/** Labels a label may be nested under; a new label (null) may take any. */
export function parentChoices(labels: readonly MailLabel[], editedSlug: string | null): MailLabel[] {
  if (!editedSlug) return [...labels]
  const excluded = slugAndDescendants(editedSlug, labels)
  return labels.filter((label) => !excluded.has(label.slug))
}

/** The service's own words for a refusal, else a plain request to retry. */
export function labelFailureText(error: string | null | undefined, fallback: string): string {
  return error && error.trim() ? error : fallback
}
