/**
 * Creating, renaming, recolouring and deleting labels from the sidebar. The
 * label store changes its list at once and takes the change back when the
 * service refuses; these actions tell the user which of the two happened.
 */
import type { Ref } from 'vue'
import type { ConfirmationOptions } from '@/shell/useConfirmation'
import { DEFAULT_LABEL_COLOR } from '../labelColors'
import type { LabelOutcome } from '../mailViewContext'
import type { LabelStore, MailLabel } from '../useLabelStore'
import type { ManagementToasts, TranslateFn } from './folderManagement'

/** A label as the sidebar lists it. */
export interface SidebarLabel {
  name: string
  slug: string
  color: string
}

export function sidebarLabels(labels: readonly MailLabel[]): SidebarLabel[] {
  return labels.map((label) => ({ name: label.displayName, slug: label.slug, color: label.color || DEFAULT_LABEL_COLOR }))
}

export interface LabelManagementDeps {
  store: () => Pick<LabelStore, 'bySlug' | 'createLabel' | 'updateLabel' | 'deleteLabel'>
  toasts: ManagementToasts
  confirm: (options: ConfirmationOptions) => Promise<boolean>
  t: TranslateFn
  activeLabel: Ref<string | null>
  clearSearch: () => void
}

export function createLabelManagement(deps: LabelManagementDeps) {
  /** The success notice when the service agreed, else the failure with its reason. */
  function report(outcome: LabelOutcome, success: [string, string?] | null, failure: string): boolean {
    if (!outcome.ok) deps.toasts.error(failure, outcome.error || 'Please try again')
    else if (success) deps.toasts.success(...success)
    return outcome.ok
  }

  /** The label behind a sidebar row; only one the store can address by identifier. */
  function addressable(slug: string): MailLabel | undefined {
    const label = deps.store().bySlug.value.get(slug)
    return label && label._id ? label : undefined
  }

  async function createLabel(rawName: string): Promise<void> {
    const name = rawName.trim()
    if (!name) return
    report(await deps.store().createLabel({ displayName: name }), ['Label created', name], 'Failed to create label')
  }

  async function renameLabel(slug: string, rawName: string): Promise<void> {
    const name = rawName.trim()
    const label = addressable(slug)
    if (!label || !name) return
    report(await deps.store().updateLabel(label._id, { displayName: name }), ['Label renamed'], 'Failed to rename label')
  }

  async function recolorLabel(slug: string, color: string): Promise<void> {
    const label = addressable(slug)
    if (!label || !color) return
    report(await deps.store().updateLabel(label._id, { color }), null, 'Failed to change label colour')
  }

  async function deleteLabel(slug: string): Promise<void> {
    const label = addressable(slug)
    if (!label) return
    const confirmed = await deps.confirm({
      type: 'danger',
      title: deps.t('confirm.deleteLabelTitle'),
      message: deps.t('confirm.deleteLabelBody', { name: label.displayName }),
      confirmText: deps.t('confirm.deleteLabelConfirm'),
      cancelText: deps.t('confirm.cancel'),
    })
    if (!confirmed) return
    if (!report(await deps.store().deleteLabel(label._id), null, 'Failed to delete label')) return
    if (deps.activeLabel.value === slug) {
      deps.activeLabel.value = null
      deps.clearSearch()
    }
    deps.toasts.success('Label deleted', label.displayName)
  }

  return { createLabel, renameLabel, recolorLabel, deleteLabel }
}

export type LabelManagement = ReturnType<typeof createLabelManagement>

/** The colours a label can be given from the sidebar, in the palette's order. */
export const LABEL_PALETTE: readonly string[] = [
  '#d93025', '#e8710a', '#f9ab00', '#34a853', '#1a73e8', '#a142f4',
  '#f538a0', '#0b8043', '#1967d2', '#8e24aa', '#d81b60', '#616161',
  '#00897b', '#3949ab', '#7cb342', '#6d4c41', '#546e7a', '#0097a7',
]
