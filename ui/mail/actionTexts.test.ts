import { afterEach, describe, expect, it, vi } from 'vitest'
import { setLocale } from '@/shell/i18n'
import { reportOutcome } from './actionOutcome'
import { actionWording, emailCount, folderTitle, restoredTitle } from './actionTexts'

function toasts() {
  return { success: vi.fn(), error: vi.fn(), info: vi.fn(), successWithAction: vi.fn() }
}

describe('action notices in the active language', () => {
  afterEach(() => {
    setLocale('en')
  })

  it.each([
    ['en', 'archive', 'Archived', "Couldn't archive", ['Archived 2 of 3', "1 couldn't be archived — please try again"]],
    ['de', 'archive', 'Archiviert', 'Archivieren fehlgeschlagen', ['Archiviert: 2 von 3', '1 konnten nicht archiviert werden – bitte versuche es erneut']],
    ['de', 'delete', 'Gelöscht', 'Löschen fehlgeschlagen', ['Gelöscht: 2 von 3', '1 konnten nicht gelöscht werden – bitte versuche es erneut']],
    ['de', 'unsnooze', 'Zurückstellen aufgehoben', 'Zurückholen fehlgeschlagen', ['Zurückstellen aufgehoben: 2 von 3', '1 konnten nicht zurückgeholt werden – bitte versuche es erneut']],
  ] as const)('%s %s: all, some and none through', (locale, kind, done, failed, partial) => {
    setLocale(locale)
    const wording = actionWording(kind, emailCount(2))
    const all = toasts()
    reportOutcome(all as never, wording, { total: 2, succeeded: 2, firstError: null })
    expect(all.success).toHaveBeenCalledWith(done, locale === 'de' ? '2 E-Mails' : '2 emails')
    const some = toasts()
    reportOutcome(some as never, wording, { total: 3, succeeded: 2, firstError: null })
    expect(some.error).toHaveBeenCalledWith(...partial)
    const none = toasts()
    reportOutcome(none as never, wording, { total: 1, succeeded: 0, firstError: new Error('Service unavailable') })
    expect(none.error).toHaveBeenCalledWith(failed, 'Service unavailable')
  })

  it('names folders and restore places from the catalogue', () => {
    setLocale('de')
    expect(folderTitle('trash', 'Trash')).toBe('Papierkorb')
    expect(folderTitle('junk', 'Junk')).toBe('Spam')
    expect(folderTitle('projects', 'Projects')).toBe('Projects')
    expect(restoredTitle(new Set(['Sent']))).toBe('In „Gesendet“ wiederhergestellt')
    expect(restoredTitle(new Set(['INBOX', 'Sent']))).toBe('Wiederhergestellt')
    setLocale('en')
    expect(restoredTitle(new Set(['INBOX']))).toBe('Restored to Inbox')
    expect(emailCount(1)).toBe('1 email')
  })
})
