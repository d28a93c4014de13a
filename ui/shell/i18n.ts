import { createI18n } from 'vue-i18n'
import type { MessageCompiler, MessageContext, MessageFunction } from 'vue-i18n'
import en from './locales/en.json'
import de from './locales/de.json'

/** Interface languages, in the order the profile page offers them. */
export const supportedLocales = ['en', 'de'] as const

export type SupportedLocale = (typeof supportedLocales)[number]

export interface LocaleInfo {
  /** English name of the language. */
  label: string
  /** The language's name in itself; what the language choice shows. */
  nativeName: string
  /** Flag emoji. */
  flag: string
}

export const localeInfo: Readonly<Record<SupportedLocale, Readonly<LocaleInfo>>> = Object.freeze({
  en: Object.freeze({ label: 'English', nativeName: 'English', flag: '\u{1F1EC}\u{1F1E7}' }),
  de: Object.freeze({ label: 'German', nativeName: 'Deutsch', flag: '\u{1F1E9}\u{1F1EA}' }),
})

export const defaultLocale: SupportedLocale = 'en'

/** Shape of a catalogue; the German one must have exactly the English keys. */
export type MessageSchema = typeof en

/** Values for the `{name}` placeholders of a text. */
export type PlaceholderValues = Readonly<Record<string, unknown>>

const PLACEHOLDER = /\{([A-Za-z_][A-Za-z0-9_]*)\}/g

/**
 * Replaces each `{name}` by its value. A name without a value (missing, null
 * or undefined) stays as written, so a forgotten argument shows on screen
 * instead of silently disappearing.
 */
export function fillPlaceholders(text: string, values: PlaceholderValues): string {
  if (!text.includes('{')) return text
  return text.replace(PLACEHOLDER, (whole, name: string) => {
    const value = Object.hasOwn(values, name) ? values[name] : undefined
    return value === undefined || value === null ? whole : String(value)
  })
}

// The catalogue holds plain text: e-mail addresses, "|" and "%" must render
// as written rather than as linked messages or plural branches, which the
// library's own message syntax would make of them. Only `{name}` is special.
const compiledTexts = new Map<string, MessageFunction<string>>()

const plainTextCompiler: MessageCompiler = (source, context) => {
  // Catalogues are loaded as JSON text; anything else (a precompiled form)
  // shows its key path like a missing text rather than rendering garbage.
  if (typeof source !== 'string') return () => context.key
  let render = compiledTexts.get(source)
  if (!render) {
    render = (ctx: MessageContext<string>) => fillPlaceholders(source, ctx.values)
    compiledTexts.set(source, render)
  }
  return render
}

/**
 * The interface's text catalogue. A key missing in the active language comes
 * from English; a key missing in both shows its own path. Neither case logs.
 */
export const i18n = createI18n<[MessageSchema], SupportedLocale, false>({
  legacy: false,
  locale: defaultLocale,
  fallbackLocale: defaultLocale,
  messages: { en, de },
  messageCompiler: plainTextCompiler,
  missingWarn: false,
  fallbackWarn: false,
  warnHtmlMessage: false,
})

function toSupportedLocale(code: string | null | undefined): SupportedLocale | undefined {
  const normalized = (code ?? '').trim().toLowerCase()
  return supportedLocales.find((locale) => locale === normalized)
}

function systemLanguageTag(): string {
  if (typeof navigator === 'undefined') return ''
  const preferred = Array.isArray(navigator.languages) ? navigator.languages[0] : undefined
  return (preferred || navigator.language || '').trim()
}

/**
 * The language to show. A non-empty mailbox `language` setting decides on its
 * own (an unsupported one means English); without one, the system's preferred
 * language tag by its primary subtag ("de-AT" gives German, "fr-FR" English).
 */
export function detectLocale(setting?: string | null): SupportedLocale {
  const chosen = (setting ?? '').trim()
  if (chosen) return toSupportedLocale(chosen) ?? defaultLocale
  const primary = systemLanguageTag().toLowerCase().split('-')[0]
  return toSupportedLocale(primary) ?? defaultLocale
}

/**
 * Makes a language active and writes it into the document's `lang`. An
 * unsupported code applies English. Returns the code applied.
 */
export function setLocale(code: string | null | undefined): SupportedLocale {
  const applied = toSupportedLocale(code) ?? defaultLocale
  i18n.global.locale.value = applied
  if (typeof document !== 'undefined') document.documentElement.setAttribute('lang', applied)
  return applied
}

/** Applies the mailbox `language` setting, or the system language when it is empty. */
export function applyLanguageSetting(setting: string | null | undefined): SupportedLocale {
  return setLocale(detectLocale(setting))
}

/** The active language. */
export function currentLocale(): SupportedLocale {
  return i18n.global.locale.value
}

/** Text of `key` in the active language, for code outside components. */
export function translate(key: string, values?: PlaceholderValues): string {
  return i18n.global.t(key, { ...values })
}
