/**
 * The settings pages in display order: key, catalogue title and the page's
 * code. A page whose code is not part of this build has no loader and shows
 * the "not available yet" panel. Adding a page is one loader in this table
 * (the block list page takes the block list tool's view, `@/tools/WebmailBlocklist.vue`).
 */
import type { Component } from 'vue'

export const SETTINGS_KEYS = [
  'profile',
  'security',
  'signatures',
  'lookfeel',
  'composing',
  'inbox',
  'labels',
  'rules',
  'filters',
  'blocklist',
  'forwarding',
  'keyboard',
  'data',
  'advanced',
  'updates',
] as const

export type SettingsKey = (typeof SETTINGS_KEYS)[number]

export type PageLoader = () => Promise<{ default: Component }>

export interface SettingsPage {
  key: SettingsKey
  /** Catalogue key of the page's title. */
  titleKey: string
  load: PageLoader | null
}

const PAGE_TITLES: Record<SettingsKey, string> = {
  profile: 'settings.profile',
  security: 'settings.security',
  signatures: 'settings.signatures',
  lookfeel: 'settings.lookAndFeel',
  composing: 'settings.composing',
  inbox: 'settings.inboxBehavior',
  labels: 'settings.labelsAndFolders',
  rules: 'settings.rules',
  filters: 'tools.filters',
  blocklist: 'tools.blocklist',
  forwarding: 'settings.forwarding',
  keyboard: 'settings.keyboard',
  data: 'settings.dataExport',
  advanced: 'settings.advanced',
  updates: 'settings.appUpdates',
}

const PAGE_LOADERS: Partial<Record<SettingsKey, PageLoader>> = {
  labels: () => import('./LabelsFoldersView.vue'),
  rules: () => import('./rules/RulesView.vue'),
  filters: () => import('./rules/WebmailFilters.vue'),
  data: () => import('./data/DataView.vue'),
  advanced: () => import('./advanced/AdvancedView.vue'),
  blocklist: () => import('@/tools/WebmailBlocklist.vue'),
}

export const SETTINGS_PAGES: readonly SettingsPage[] = SETTINGS_KEYS.map((key) => ({
  key,
  titleKey: PAGE_TITLES[key],
  load: PAGE_LOADERS[key] ?? null,
}))

export function isSettingsKey(value: unknown): value is SettingsKey {
  return typeof value === 'string' && (SETTINGS_KEYS as readonly string[]).includes(value)
}

/**
 * The page the address names: a missing section is "profile"; an unknown one
 * shows "profile" too but leaves the list without a highlighted entry.
 */
export function pageFromQuery(section: unknown): { shown: SettingsKey; highlighted: SettingsKey | null } {
  const value = Array.isArray(section) ? section[0] : section
  if (value === undefined || value === null || value === '') return { shown: 'profile', highlighted: 'profile' }
  return isSettingsKey(value) ? { shown: value, highlighted: value } : { shown: 'profile', highlighted: null }
}
