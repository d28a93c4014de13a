/**
 * Texts of the inline reply and the reply-all guard that the shared catalogue
 * does not hold, in English and German. Toasts stay fixed English like the
 * rest of the interface's toasts.
 */
import { useI18n } from 'vue-i18n'
import { localText, type LocalTextTables } from '@/shell/localTexts'

const en = {
  writeReply: 'Write your reply...',
  addRecipients: 'Add recipients...',
  from: 'From',
  to: 'To',
  subject: 'Subject',
  showQuoted: 'Show quoted text',
  hideQuoted: 'Hide quoted text',
  quotedText: 'Quoted text',
  loadImages: 'Load images',
  imagesBlocked: 'Images in the quoted text are blocked.',
  imageBlocked: 'External image blocked',
  changeType: 'Change reply type',
  reply: 'Reply',
  replyAll: 'Reply all',
  forward: 'Forward',
  attachFile: 'Attach file',
  insertLink: 'Insert link',
  insertEmoji: 'Insert emoji',
  signature: 'Signature',
  more: 'More',
  send: 'Send',
  sendingFooter: 'Sending...',
  sendingHeader: 'Sending…',
  saveDraft: 'Save draft',
  saving: 'Saving...',
  discard: 'Discard',
  close: 'Close',
  removeAttachment: 'Remove attachment',
  preparing: 'Preparing…',
  enterUrl: 'Enter URL',
  editor: 'Reply text',
  guardTitle: "You're about to Reply All",
  guardBodyOne: 'This will send to {n} recipient. Double-check you meant to loop everyone in.',
  guardBodyMany: 'This will send to {n} recipients. Double-check you meant to loop everyone in.',
  guardCancel: 'Cancel',
  guardReplyOnly: 'Reply only',
  guardReplyAll: 'Reply all',
} as const

export type ReplyTextKey = keyof typeof en

const de: Record<ReplyTextKey, string> = {
  writeReply: 'Schreib deine Antwort...',
  addRecipients: 'Empfänger hinzufügen...',
  from: 'Von',
  to: 'An',
  subject: 'Betreff',
  showQuoted: 'Zitierten Text anzeigen',
  hideQuoted: 'Zitierten Text ausblenden',
  quotedText: 'Zitierter Text',
  loadImages: 'Bilder laden',
  imagesBlocked: 'Bilder im zitierten Text sind blockiert.',
  imageBlocked: 'Externes Bild blockiert',
  changeType: 'Antworttyp ändern',
  reply: 'Antworten',
  replyAll: 'Allen antworten',
  forward: 'Weiterleiten',
  attachFile: 'Datei anhängen',
  insertLink: 'Link einfügen',
  insertEmoji: 'Emoji einfügen',
  signature: 'Signatur',
  more: 'Mehr',
  send: 'Senden',
  sendingFooter: 'Wird gesendet...',
  sendingHeader: 'Wird gesendet…',
  saveDraft: 'Entwurf speichern',
  saving: 'Wird gespeichert...',
  discard: 'Verwerfen',
  close: 'Schließen',
  removeAttachment: 'Anhang entfernen',
  preparing: 'Wird vorbereitet…',
  enterUrl: 'URL eingeben',
  editor: 'Antworttext',
  guardTitle: 'Du antwortest gleich allen',
  guardBodyOne: 'Die Nachricht geht an {n} Empfänger. Prüf noch einmal, ob du wirklich alle einbeziehen willst.',
  guardBodyMany: 'Die Nachricht geht an {n} Empfänger. Prüf noch einmal, ob du wirklich alle einbeziehen willst.',
  guardCancel: 'Abbrechen',
  guardReplyOnly: 'Nur antworten',
  guardReplyAll: 'Allen antworten',
}

export const replyTexts: LocalTextTables<ReplyTextKey> = { en, de }

export function useReplyTexts() {
  const { locale } = useI18n()
  function rt(key: ReplyTextKey, values?: Record<string, unknown>): string {
    return localText(replyTexts, locale.value, key, values)
  }
  return { rt }
}
