/**
 * The question before a deletion that cannot be undone. In Trash and Spam the
 * folder itself says so; a Trash or Spam message met in search results or a
 * label view looks like any other, so deleting it there is asked about too.
 */
import { isPermanentFolder, type ActionTarget } from './actionTargets'
import type { MailViewContext } from './mailViewContext'

export type Texts = { t: (key: string) => string }

/** Whether deleting these targets from the current view removes something for good unannounced. */
export function deletesUnannounced(context: MailViewContext, targets: readonly ActionTarget[]): boolean {
  const searching = context.layout.searchQuery.value.trim() !== ''
  const active = context.layout.activeFolder.value
  return targets.some((target) => isPermanentFolder(target.slug) && (searching || target.slug !== active))
}

export function confirmPermanentDelete(context: MailViewContext, texts: Texts): Promise<boolean> {
  return context.confirm({
    type: 'danger',
    title: texts.t('confirm.permanentDeleteTitle'),
    message: texts.t('confirm.permanentDeleteBody'),
    confirmText: texts.t('confirm.permanentDeleteConfirm'),
    cancelText: texts.t('confirm.cancel'),
  })
}

/** Asks only where the deletion would be for good without the view saying so. */
export async function mayDelete(context: MailViewContext, texts: Texts, targets: readonly ActionTarget[]): Promise<boolean> {
  return !deletesUnannounced(context, targets) || confirmPermanentDelete(context, texts)
}
