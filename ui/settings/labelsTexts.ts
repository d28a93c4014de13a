/** Texts of the labels and folders page that the shared catalogue does not hold. */
import { useI18n } from 'vue-i18n'
import { localText, type LocalTextTables } from '@/shell/localTexts'

const en = {
  newLabel: 'New label',
  labelsHeading: 'Labels',
  foldersHeading: 'Folders',
  foldersDescription: 'Your own folders. Create, rename or delete them here.',
  noFolders: 'No folders of your own yet.',
  createLabelFailed: 'Create label',
  saveLabelFailed: 'Save label',
  removeLabelFailed: 'Remove label',
  tryAgain: 'Please try again',
  cancel: 'Cancel',
  imap: 'IMAP',
  createFolder: 'Create folder',
  newFolderName: 'New folder name',
  rename: 'Rename',
  delete: 'Delete',
  save: 'Save',
  folderCount: '{count} messages',
}

type LabelsTextKey = keyof typeof en

const de: Record<LabelsTextKey, string> = {
  newLabel: 'Neues Label',
  labelsHeading: 'Labels',
  foldersHeading: 'Ordner',
  foldersDescription: 'Deine eigenen Ordner. Lege sie hier an, benenne sie um oder lösche sie.',
  noFolders: 'Du hast noch keine eigenen Ordner.',
  createLabelFailed: 'Label erstellen',
  saveLabelFailed: 'Label speichern',
  removeLabelFailed: 'Label entfernen',
  tryAgain: 'Bitte versuche es noch einmal',
  cancel: 'Abbrechen',
  imap: 'IMAP',
  createFolder: 'Ordner erstellen',
  newFolderName: 'Name des neuen Ordners',
  rename: 'Umbenennen',
  delete: 'Löschen',
  save: 'Speichern',
  folderCount: '{count} Nachrichten',
}

export const labelsTexts: LocalTextTables<LabelsTextKey> = { en, de }

export function useLabelsTexts() {
  const { t, locale } = useI18n()
  function lt(key: LabelsTextKey, values?: Record<string, unknown>): string {
    return localText(labelsTexts, locale.value, key, values)
  }
  return { t, lt }
}
