import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, nextTick } from 'vue'
import { mount } from '@vue/test-utils'
import { useI18n } from 'vue-i18n'
import en from './locales/en.json'
import de from './locales/de.json'
import expectedKeys from './locales/keys.fixture.json'
import {
  applyLanguageSetting,
  currentLocale,
  detectLocale,
  i18n,
  setLocale,
  supportedLocales,
  translate,
} from './i18n'

type Tree = { readonly [key: string]: string | Tree }

function flatten(tree: Tree, prefix = ''): Map<string, unknown> {
  const out = new Map<string, unknown>()
  for (const [key, value] of Object.entries(tree)) {
    const path = prefix + key
    if (value !== null && typeof value === 'object' && !Array.isArray(value)) {
      for (const [inner, text] of flatten(value, `${path}.`)) out.set(inner, text)
    } else {
      out.set(path, value)
    }
  }
  return out
}

function placeholders(text: string): string[] {
  return [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort()
}

const catalogues = { en: flatten(en), de: flatten(de) }

const placeholderNames = [
  'action', 'at', 'closes', 'count', 'current', 'days', 'domain', 'end', 'failed', 'folder', 'hours',
  'imported', 'key', 'name', 'opens', 'parent', 'query', 'seconds', 'skipped', 'slug', 'start', 'title',
  'total', 'used', 'version', 'when',
]

function stubSystemLanguages(languages: readonly string[], language: string): void {
  vi.spyOn(navigator, 'languages', 'get').mockReturnValue(languages)
  vi.spyOn(navigator, 'language', 'get').mockReturnValue(language)
}

beforeEach(() => {
  setLocale('en')
})

afterEach(() => {
  setLocale('en')
})

describe('catalogues', () => {
  it('the key fixture lists the 43 groups and 886 keys once each', () => {
    expect(new Set(expectedKeys).size).toBe(886)
    expect(new Set(expectedKeys.map((key) => key.split('.')[0])).size).toBe(43)
  })

  it.each(supportedLocales)('%s has exactly the listed keys, each a non-empty text', (locale) => {
    const actual = catalogues[locale]
    const missing = expectedKeys.filter((key) => !actual.has(key))
    const extra = [...actual.keys()].filter((key) => !expectedKeys.includes(key))
    const notText = [...actual].filter(([, value]) => typeof value !== 'string' || value.trim() === '')
    expect({ missing, extra, notText }).toEqual({ missing: [], extra: [], notText: [] })
  })

  it('German uses the same placeholders as English for every key, all of them known names', () => {
    const mismatched: string[] = []
    const used = new Set<string>()
    for (const [key, text] of catalogues.en) {
      const english = placeholders(String(text))
      const german = placeholders(String(catalogues.de.get(key) ?? ''))
      if (english.join() !== german.join()) mismatched.push(`${key}: en {${english}} de {${german}}`)
      english.forEach((name) => used.add(name))
    }
    expect(mismatched).toEqual([])
    expect([...used].filter((name) => !placeholderNames.includes(name))).toEqual([])
  })

  it.each([
    ['folders.inbox', 'Inbox', 'Posteingang'],
    ['folders.drafts', 'Drafts', 'Entwürfe'],
    ['folders.trash', 'Trash', 'Papierkorb'],
    ['folders.snoozed', 'Snoozed', 'Zurückgestellt'],
    ['folders.all', 'All mail', 'Alle Nachrichten'],
    ['common.loading', 'Loading…', 'Wird geladen…'],
    ['common.error', 'Something went wrong', 'Etwas ist schiefgelaufen'],
    ['common.retry', 'Try again', 'Erneut versuchen'],
    ['tools.blocklist', 'Block list', 'Blockierte Absender'],
    ['toasts.folderUpToDate', '{folder} is up to date', '{folder} ist aktuell'],
    ['toasts.snoozedBack', 'Back in Inbox {when}', 'Zurück im Posteingang am {when}'],
    ['sidebar.storageUsed', '{used} of {total} used', '{used} von {total} belegt'],
    ['compose.undoSendSecondsLabel', '{seconds} seconds', '{seconds} Sekunden'],
    ['confirm.deleteFolderBody', 'The folder "{name}" and its messages will be removed.', 'Der Ordner „{name}“ und seine Nachrichten werden entfernt.'],
    ['confirm.permanentDeleteTitle', 'Delete permanently?', 'Endgültig löschen?'],
    ['settings.languageHint', 'Pick the language Quorvel Mail shows you. Detected from your browser the first time you sign in.', 'Wähle die Sprache, in der Quorvel Mail angezeigt wird. Wird beim ersten Login aus deinem Browser erkannt.'],
    ['appUpdates.menuCheck', 'Check for Updates…', 'Nach Updates suchen…'],
    ['thread.noSubject', '(No subject)', '(Kein Betreff)'],
  ])('%s reads as agreed in both languages', (key, english, german) => {
    expect([catalogues.en.get(key), catalogues.de.get(key)]).toEqual([english, german])
  })
})

describe('rendering texts', () => {
  beforeEach(() => {
    // Texts that exercise characters the library's own message syntax treats specially.
    i18n.global.mergeLocaleMessage('en', {
      zzPlain: {
        contact: 'Write to help@quorvel.test | 100% sure, {count} left, {missing} open',
        notPlaceholders: "{'@'} and { count } and {} stay",
      },
    } as never)
  })

  it.each<[string, Record<string, unknown> | undefined, string]>([
    ['sidebar.storageUsed', { used: '1.0 GB', total: '2.0 GB' }, '1.0 GB of 2.0 GB used'],
    ['sidebar.storageUsed', { used: '1.0 GB' }, '1.0 GB of {total} used'],
    ['sidebar.storageUsed', undefined, '{used} of {total} used'],
    ['sidebar.storageUsed', { used: null, total: 0 }, '{used} of 0 used'],
    ['list.bulkInFlight', { action: 'Archiving', current: 2, total: 5 }, 'Archiving 2 / 5…'],
    ['confirm.deleteFolderBody', { name: 'a|b @:c {total}' }, 'The folder "a|b @:c {total}" and its messages will be removed.'],
    ['blocklist.emailPlaceholder', undefined, 'spammer@example.com'],
    ['zzPlain.contact', { count: 3 }, 'Write to help@quorvel.test | 100% sure, 3 left, {missing} open'],
    ['zzPlain.notPlaceholders', { count: 1 }, "{'@'} and { count } and {} stay"],
  ])('%s with %j gives %j', (key, values, expected) => {
    const errors = vi.spyOn(console, 'error')
    expect(translate(key, values)).toBe(expected)
    expect(i18n.global.t(key, { ...values })).toBe(expected)
    expect(errors).not.toHaveBeenCalled()
  })

  it('falls back to English for a key German lacks, and to the key path when no language has it, silently', () => {
    const warnings = vi.spyOn(console, 'warn')
    const errors = vi.spyOn(console, 'error')
    i18n.global.mergeLocaleMessage('en', { zzOnlyEnglish: { hello: 'Hello {name}' } } as never)
    setLocale('de')

    expect(translate('zzOnlyEnglish.hello', { name: 'Ann' })).toBe('Hello Ann')
    expect(translate('folders.inbox')).toBe('Posteingang')
    expect(translate('nowhere.to.be.found', { name: 'Ann' })).toBe('nowhere.to.be.found')
    expect(warnings).not.toHaveBeenCalled()
    expect(errors).not.toHaveBeenCalled()
  })
})

describe('choosing the language', () => {
  it.each<[string, string | null | undefined, readonly string[], string, string]>([
    ['Austrian German system, no setting', '', ['de-AT', 'en'], 'de-AT', 'de'],
    ['French system, no setting', undefined, ['fr-FR'], 'fr-FR', 'en'],
    ['bare "es" system', null, ['es'], 'es', 'en'],
    ['upper-case system tag', '  ', ['DE-ch'], 'DE-ch', 'de'],
    ['only the preferred tag counts', '', ['fr-FR', 'de-DE'], 'fr-FR', 'en'],
    ['no languages list, single language', '', [], 'de-DE', 'de'],
    ['no system language at all', '', [], '', 'en'],
    ['setting "de" on an English system', 'de', ['en-US'], 'en-US', 'de'],
    ['trimmed setting', ' de ', ['en-US'], 'en-US', 'de'],
    ['setting "en" on a German system', 'en', ['de-DE'], 'de-DE', 'en'],
    ['unsupported setting "es" on a German system', 'es', ['de-DE'], 'de-DE', 'en'],
  ])('%s', (_, setting, languages, language, expected) => {
    stubSystemLanguages(languages, language)

    expect(detectLocale(setting)).toBe(expected)
    expect(applyLanguageSetting(setting)).toBe(expected)
    expect(currentLocale()).toBe(expected)
    expect(document.documentElement.getAttribute('lang')).toBe(expected)
  })

  it('detectLocale without a setting reads only the system language', () => {
    stubSystemLanguages(['de-AT'], 'de-AT')
    expect(detectLocale()).toBe('de')
  })

  it.each([
    ['de', 'de'],
    ['DE', 'de'],
    ['en', 'en'],
    ['es', 'en'],
    ['de-AT', 'en'],
    ['', 'en'],
  ])('setLocale(%j) applies %j and sets the document language', (code, applied) => {
    setLocale(applied === 'en' ? 'de' : 'en')

    expect(setLocale(code)).toBe(applied)
    expect(currentLocale()).toBe(applied)
    expect(document.documentElement.getAttribute('lang')).toBe(applied)
  })
})

describe('switching language on screen', () => {
  // One view through the composition function, one through the injected $t.
  const Injected = defineComponent({
    render() {
      return h('span', this.$t('folders.drafts'))
    },
  })
  const Probe = defineComponent({
    setup() {
      const { t } = useI18n()
      return () =>
        h('div', [
          h('h1', t('folders.inbox')),
          h('p', t('toasts.folderUpToDate', { folder: t('folders.archive') })),
          h(Injected),
        ])
    },
  })

  it('changes every visible text at once, without remounting, and lang follows', async () => {
    const wrapper = mount(Probe, { global: { plugins: [i18n] } })
    expect(wrapper.find('h1').text()).toBe('Inbox')
    expect(wrapper.find('p').text()).toBe('Archive is up to date')
    expect(wrapper.find('span').text()).toBe('Drafts')

    setLocale('de')
    await nextTick()
    expect(wrapper.find('h1').text()).toBe('Posteingang')
    expect(wrapper.find('p').text()).toBe('Archiv ist aktuell')
    expect(wrapper.find('span').text()).toBe('Entwürfe')
    expect(document.documentElement.lang).toBe('de')

    setLocale('en')
    await nextTick()
    expect(wrapper.find('h1').text()).toBe('Inbox')
    expect(document.documentElement.lang).toBe('en')
    wrapper.unmount()
  })
})
