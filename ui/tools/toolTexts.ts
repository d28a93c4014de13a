/**
 * Texts of the side tools that the shared catalogue does not hold, in English
 * and German. Texts the catalogue has (contacts.*, blocklist.*) come from it.
 */
import { useI18n } from 'vue-i18n'
import { localText, type LocalTextTables } from '@/shell/localTexts'

const en = {
  noName: '(no name)',
  blocklistIntro: 'Block individual senders or entire domains from reaching your inbox.',
  contactList: 'Contacts list',
  contactForm: 'Contact form',
  editContact: 'Edit {name}',
  deleteContact: 'Delete {name}',
  unblockEntry: 'Unblock {value}',
  blockedEmails: 'Blocked addresses',
  blockedDomains: 'Blocked domains',
}

type ToolTextKey = keyof typeof en

const de: Record<ToolTextKey, string> = {
  noName: '(ohne Namen)',
  blocklistIntro: 'Blockiere einzelne Absender oder ganze Domains, damit ihre E-Mails nicht in deinem Posteingang landen.',
  contactList: 'Kontaktliste',
  contactForm: 'Kontaktformular',
  editContact: '{name} bearbeiten',
  deleteContact: '{name} löschen',
  unblockEntry: 'Blockierung von {value} aufheben',
  blockedEmails: 'Blockierte Adressen',
  blockedDomains: 'Blockierte Domains',
}

export const toolTexts: LocalTextTables<ToolTextKey> = { en, de }

/** The catalogue's `t`, plus `tt` for the tools' own texts in the active language. */
export function useToolTexts() {
  const { t, locale } = useI18n()
  function tt(key: ToolTextKey, values?: Record<string, unknown>): string {
    return localText(toolTexts, locale.value, key, values)
  }
  return { t, tt, locale }
}
