/**
 * The texts every row shows, resolved once per language by the list and
 * handed to the rows, so a row being created costs no catalogue lookups.
 */
import { computed, inject, type ComputedRef, type InjectionKey } from 'vue'
import { useListTexts } from './listTexts'

export interface RowTexts {
  dragToMove: string
  selectConversation: string
  star: string
  attachment: string
  unread: string
  draft: string
  noSubject: string
  important: string
  importantTitle: string
  deletingSoon: string
  oneDayLeft: string
  daysLeft(days: number): string
  threadCount(count: number): string
}

export const ROW_TEXTS: InjectionKey<ComputedRef<RowTexts>> = Symbol('row texts')

/** Builds the row texts for the list that provides them. */
export function useRowTextsSource(): ComputedRef<RowTexts> {
  const { t, lt, locale } = useListTexts()
  return computed(() => {
    void locale.value
    return {
      dragToMove: t('list.dragToMove'),
      selectConversation: lt('selectConversation'),
      star: lt('star'),
      attachment: lt('attachment'),
      unread: lt('unread'),
      draft: t('messageList.draft'),
      noSubject: t('thread.noSubject'),
      important: lt('important'),
      importantTitle: lt('importantTitle'),
      deletingSoon: lt('deletingSoon'),
      oneDayLeft: lt('oneDayLeft'),
      daysLeft: (days) => t('messageList.daysLeft', { days }),
      threadCount: (count) => t('messageList.threadCount', { count }),
    }
  })
}

/** The row texts of the surrounding list; a row used on its own resolves them itself. */
export function useRowTexts(): ComputedRef<RowTexts> {
  return inject(ROW_TEXTS, null) ?? useRowTextsSource()
}
