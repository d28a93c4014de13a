/**
 * Texts of the message view that the shared catalogue does not hold (header
 * details, banners, menus, preview), in English and German. Texts the
 * catalogue has (thread.*, invite.*, attachments.*, folders.*) come from it.
 */
import { useI18n } from 'vue-i18n'
import { localText, type LocalTextTables } from '@/shell/localTexts'

const en = {
  showDetails: 'Show details',
  hideDetails: 'Hide details',
  toMe: 'to me',
  toMeAndOne: 'to me and 1 other',
  toMeAndOthers: 'to me and {count} others',
  toName: 'to {name}',
  toNameAndOne: 'to {name} and 1 other',
  toNameAndOthers: 'to {name} and {count} others',
  dayAgo: '1 day ago',
  daysAgo: '{count} days ago',
  from: 'From',
  to: 'To',
  cc: 'Cc',
  date: 'Date',
  star: 'Star',
  removeStar: 'Remove star',
  addStar: 'Add star',
  markRead: 'Mark as read',
  markUnread: 'Mark as unread',
  more: 'More',
  showOriginal: 'Show Original',
  label: 'Label',
  outbox: 'Outbox',
  hiddenMessages: '{count} more messages',
  hiddenMessage: '1 more message',
  imagesBlocked: 'External images are blocked to protect your privacy.',
  loadImages: 'Load images',
  imageBlocked: 'External image blocked',
  receiptRequested: 'The sender asked to be notified when you read this.',
  sendReceipt: 'Send receipt',
  dismiss: 'Dismiss',
  loadingPreview: 'Loading preview…',
  previewFailed: 'Could not load preview',
  pdfNotShown: 'This PDF cannot be shown here. Download it to open it in your PDF viewer.',
  attachmentsLabel: 'Attachments',
  noTitle: '(No title)',
  rsvpResult: '{answer} · reply sent to {address}',
  accepted: 'Accepted',
  declined: 'Declined',
  tentative: 'Tentative',
  original: 'Original message',
  loadingBody: 'Loading message…',
  messageActions: 'Message actions',
  conversationActions: 'Conversation actions',
  foldedMessage: 'Show message',
  unsnooze: 'Unsnooze',
} as const

export type ReaderTextKey = keyof typeof en

const de: Record<ReaderTextKey, string> = {
  showDetails: 'Details anzeigen',
  hideDetails: 'Details ausblenden',
  toMe: 'an mich',
  toMeAndOne: 'an mich und 1 weitere Person',
  toMeAndOthers: 'an mich und {count} weitere',
  toName: 'an {name}',
  toNameAndOne: 'an {name} und 1 weitere Person',
  toNameAndOthers: 'an {name} und {count} weitere',
  dayAgo: 'vor 1 Tag',
  daysAgo: 'vor {count} Tagen',
  from: 'Von',
  to: 'An',
  cc: 'Cc',
  date: 'Datum',
  star: 'Markieren',
  removeStar: 'Markierung entfernen',
  addStar: 'Markierung hinzufügen',
  markRead: 'Als gelesen markieren',
  markUnread: 'Als ungelesen markieren',
  more: 'Mehr',
  showOriginal: 'Original anzeigen',
  label: 'Label',
  outbox: 'Postausgang',
  hiddenMessages: '{count} weitere Nachrichten',
  hiddenMessage: '1 weitere Nachricht',
  imagesBlocked: 'Externe Bilder werden zum Schutz deiner Privatsphäre blockiert.',
  loadImages: 'Bilder laden',
  imageBlocked: 'Externes Bild blockiert',
  receiptRequested: 'Der Absender möchte benachrichtigt werden, wenn du diese Nachricht liest.',
  sendReceipt: 'Lesebestätigung senden',
  dismiss: 'Schließen',
  loadingPreview: 'Vorschau wird geladen…',
  previewFailed: 'Vorschau konnte nicht geladen werden',
  pdfNotShown: 'Diese PDF-Datei kann hier nicht angezeigt werden. Lade sie herunter, um sie in deinem PDF-Programm zu öffnen.',
  attachmentsLabel: 'Anhänge',
  noTitle: '(Kein Titel)',
  rsvpResult: '{answer} · Antwort an {address} gesendet',
  accepted: 'Zugesagt',
  declined: 'Abgesagt',
  tentative: 'Vorbehaltlich',
  original: 'Originalnachricht',
  loadingBody: 'Nachricht wird geladen…',
  messageActions: 'Aktionen für diese Nachricht',
  conversationActions: 'Aktionen für diese Unterhaltung',
  foldedMessage: 'Nachricht anzeigen',
  unsnooze: 'Zurückstellen aufheben',
}

export const readerTexts: LocalTextTables<ReaderTextKey> = { en, de }

/** The catalogue's `t`, plus `rt` for the view's own texts in the active language. */
export function useReaderTexts() {
  const { t, locale } = useI18n()
  function rt(key: ReaderTextKey, values?: Record<string, unknown>): string {
    return localText(readerTexts, locale.value, key, values)
  }
  return { t, rt, locale }
}
