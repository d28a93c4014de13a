/**
 * The command palette's commands, built afresh on every opening from the
 * labels, the stored accounts and the filter text, and how a filter picks
 * among them: the text contains it, or holds its letters in order.
 */
import type { Component } from 'vue'
import {
  ArrowRightLeft,
  Bookmark,
  Columns2,
  Keyboard,
  LogOut,
  MessagesSquare,
  RefreshCw,
  Rows3,
  Search,
  Settings,
  Sparkles,
  SquarePen,
  Tag,
} from 'lucide-vue-next'
import { localText, type LocalTextTables } from '@/shell/localTexts'
import { folderIcon } from './folderIcons'

export interface PaletteCommand {
  id: string
  label: string
  sublabel?: string
  icon: Component
  /** Key caps shown beside the label. */
  kbd?: string[]
  keywords?: string
  run: () => unknown
}

/** What the commands do; the palette component supplies these. */
export interface PaletteActions {
  compose(): unknown
  goFolder(slug: string): unknown
  goLabel(slug: string): unknown
  openSettings(section: string): unknown
  refresh(): unknown
  toggleSplitView(): unknown
  toggleDensity(): unknown
  toggleConversationView(): unknown
  openKeyboardHelp(): unknown
  openAiAssist(): unknown
  switchAccount(email: string): unknown
  signOut(email: string): unknown
  search(text: string): unknown
}

export interface PaletteSources {
  locale: string
  labels: ReadonlyArray<{ slug: string; displayName: string }>
  accounts: ReadonlyArray<{ email: string; name?: string }>
  activeEmail: string | null
}

export const PALETTE_FOLDERS = ['inbox', 'sent', 'drafts', 'snoozed', 'archive', 'trash', 'spam', 'starred', 'important', 'scheduled'] as const

/** The palette's entries and the settings frame's page key each opens. */
export const PALETTE_SETTINGS: ReadonlyArray<{ id: string; section: string }> = [
  { id: 'profile', section: 'profile' },
  { id: 'signatures', section: 'signatures' },
  { id: 'look-feel', section: 'lookfeel' },
  { id: 'composing', section: 'composing' },
  { id: 'inbox-behavior', section: 'inbox' },
  { id: 'labels-folders', section: 'labels' },
  { id: 'rules', section: 'rules' },
  { id: 'forwarding', section: 'forwarding' },
  { id: 'keyboard', section: 'keyboard' },
  { id: 'data', section: 'data' },
  { id: 'advanced', section: 'advanced' },
]

/** The folders' own icons, as the sidebar and the move sheet draw them. */
function paletteFolderIcon(slug: string): Component {
  return slug === 'important' ? Bookmark : folderIcon(slug)
}

const en = {
  compose: 'Compose new email',
  goTo: 'Go to {name}',
  goToLabel: 'Go to label: {name}',
  settings: 'Settings: {name}',
  refresh: 'Refresh',
  toggleSplit: 'Toggle Split view',
  toggleDensity: 'Toggle density',
  toggleConversation: 'Toggle conversation view',
  keyboardHelp: 'Open keyboard help',
  aiAssist: 'Open AI Assist',
  switchTo: 'Switch to {name}',
  signOut: 'Sign out',
  searchMail: 'Search mail: "{text}"',
  placeholder: 'Jump to a folder, run an action, or search mail...',
  noMatch: 'No commands match "{text}"',
  navigate: 'to navigate',
  run: 'to run',
  close: 'to close',
  title: 'Command palette',
  'folder.inbox': 'Inbox',
  'folder.sent': 'Sent',
  'folder.drafts': 'Drafts',
  'folder.snoozed': 'Snoozed',
  'folder.archive': 'Archive',
  'folder.trash': 'Trash',
  'folder.spam': 'Spam',
  'folder.starred': 'Starred',
  'folder.important': 'Important',
  'folder.scheduled': 'Scheduled',
  'settings.profile': 'Profile',
  'settings.signatures': 'Signatures',
  'settings.look-feel': 'Look & Feel',
  'settings.composing': 'Composing',
  'settings.inbox-behavior': 'Inbox Behavior',
  'settings.labels-folders': 'Labels and Folders',
  'settings.rules': 'Rules',
  'settings.forwarding': 'Forwarding',
  'settings.keyboard': 'Keyboard',
  'settings.data': 'Data',
  'settings.advanced': 'Advanced',
}

export type PaletteTextKey = keyof typeof en

const de: Record<PaletteTextKey, string> = {
  compose: 'Neue E-Mail verfassen',
  goTo: 'Gehe zu {name}',
  goToLabel: 'Gehe zu Label: {name}',
  settings: 'Einstellungen: {name}',
  refresh: 'Aktualisieren',
  toggleSplit: 'Geteilte Ansicht umschalten',
  toggleDensity: 'Dichte umschalten',
  toggleConversation: 'Konversationsansicht umschalten',
  keyboardHelp: 'Tastenkürzel-Hilfe öffnen',
  aiAssist: 'KI-Assistent öffnen',
  switchTo: 'Wechseln zu {name}',
  signOut: 'Abmelden',
  searchMail: 'E-Mails durchsuchen: „{text}“',
  placeholder: 'Springe zu einem Ordner, führe eine Aktion aus oder durchsuche E-Mails...',
  noMatch: 'Keine Befehle passen zu „{text}“',
  navigate: 'zum Navigieren',
  run: 'zum Ausführen',
  close: 'zum Schließen',
  title: 'Befehlspalette',
  'folder.inbox': 'Posteingang',
  'folder.sent': 'Gesendet',
  'folder.drafts': 'Entwürfe',
  'folder.snoozed': 'Zurückgestellt',
  'folder.archive': 'Archiv',
  'folder.trash': 'Papierkorb',
  'folder.spam': 'Spam',
  'folder.starred': 'Markiert',
  'folder.important': 'Wichtig',
  'folder.scheduled': 'Geplant',
  'settings.profile': 'Profil',
  'settings.signatures': 'Signaturen',
  'settings.look-feel': 'Aussehen',
  'settings.composing': 'Verfassen',
  'settings.inbox-behavior': 'Posteingang',
  'settings.labels-folders': 'Labels und Ordner',
  'settings.rules': 'Regeln',
  'settings.forwarding': 'Weiterleitung',
  'settings.keyboard': 'Tastatur',
  'settings.data': 'Daten',
  'settings.advanced': 'Erweitert',
}

export const paletteTexts: LocalTextTables<PaletteTextKey> = { en, de }

export function paletteText(locale: string, key: PaletteTextKey, values?: Record<string, unknown>): string {
  return localText(paletteTexts, locale, key, values)
}

/** Every command but the search, in the palette's order. */
export function buildCommands(sources: PaletteSources, actions: PaletteActions): PaletteCommand[] {
  const text = (key: PaletteTextKey, values?: Record<string, unknown>) => paletteText(sources.locale, key, values)
  const commands: PaletteCommand[] = [
    { id: 'compose', label: text('compose'), icon: SquarePen, kbd: ['c'], keywords: 'new write mail', run: () => actions.compose() },
  ]
  for (const slug of PALETTE_FOLDERS) {
    commands.push({
      id: `go-${slug}`,
      label: text('goTo', { name: text(`folder.${slug}`) }),
      icon: paletteFolderIcon(slug),
      keywords: `navigate open folder ${slug}`,
      run: () => actions.goFolder(slug),
    })
  }
  for (const label of sources.labels) {
    commands.push({
      id: `go-label-${label.slug}`,
      label: text('goToLabel', { name: label.displayName }),
      icon: Tag,
      keywords: `label ${label.slug}`,
      run: () => actions.goLabel(label.slug),
    })
  }
  for (const entry of PALETTE_SETTINGS) {
    commands.push({
      id: `settings-${entry.id}`,
      label: text('settings', { name: text(`settings.${entry.id}` as PaletteTextKey) }),
      icon: Settings,
      keywords: `preferences options ${entry.id}`,
      run: () => actions.openSettings(entry.section),
    })
  }
  commands.push(
    { id: 'refresh', label: text('refresh'), icon: RefreshCw, keywords: 'reload sync', run: () => actions.refresh() },
    { id: 'toggle-split', label: text('toggleSplit'), icon: Columns2, keywords: 'reading pane layout', run: () => actions.toggleSplitView() },
    { id: 'toggle-density', label: text('toggleDensity'), icon: Rows3, keywords: 'compact comfortable', run: () => actions.toggleDensity() },
    {
      id: 'toggle-conversation',
      label: text('toggleConversation'),
      icon: MessagesSquare,
      keywords: 'threading group',
      run: () => actions.toggleConversationView(),
    },
    {
      id: 'open-keyboard-help',
      label: text('keyboardHelp'),
      icon: Keyboard,
      kbd: ['?'],
      keywords: 'shortcuts cheat sheet',
      run: () => actions.openKeyboardHelp(),
    },
    { id: 'open-ai-assist', label: text('aiAssist'), icon: Sparkles, keywords: 'assistant compose help', run: () => actions.openAiAssist() },
  )
  for (const account of sources.accounts) {
    if (account.email === sources.activeEmail) continue
    commands.push({
      id: `switch-${account.email}`,
      label: text('switchTo', { name: account.name || account.email }),
      sublabel: account.email,
      icon: ArrowRightLeft,
      keywords: `account ${account.email}`,
      run: () => actions.switchAccount(account.email),
    })
  }
  if (sources.activeEmail) {
    const active = sources.activeEmail
    commands.push({
      id: 'sign-out',
      label: text('signOut'),
      sublabel: active,
      icon: LogOut,
      keywords: 'logout exit',
      run: () => actions.signOut(active),
    })
  }
  return commands
}

/** The text contains the filter, or holds the filter's letters in the same order. */
export function matchesFilter(text: string, filter: string): boolean {
  const haystack = text.toLowerCase()
  const needle = filter.toLowerCase()
  if (haystack.includes(needle)) return true
  let from = 0
  for (const letter of needle) {
    const at = haystack.indexOf(letter, from)
    if (at < 0) return false
    from = at + 1
  }
  return true
}

/** The commands a filter leaves, in table order, and the search for it last while it is not empty. */
export function filterCommands(commands: readonly PaletteCommand[], rawFilter: string, locale: string, search: (text: string) => unknown): PaletteCommand[] {
  const filter = rawFilter.trim()
  if (!filter) return [...commands]
  const matching = commands.filter((command) =>
    matchesFilter(`${command.label} ${command.sublabel ?? ''} ${command.keywords ?? ''}`, filter),
  )
  matching.push({
    id: 'search-mail',
    label: paletteText(locale, 'searchMail', { text: filter }),
    icon: Search,
    kbd: ['/'],
    run: () => search(filter),
  })
  return matching
}

/** The highlight after Arrow Down (1) or Arrow Up (-1), wrapping at both ends. */
export function movedHighlight(index: number, step: 1 | -1, count: number): number {
  if (count === 0) return 0
  return (index + step + count) % count
}

const READING_PANES = ['none', 'right', 'below'] as const
const DENSITIES = ['default', 'comfortable', 'compact'] as const

function nextOf<T extends string>(cycle: readonly T[], value: unknown): T {
  const at = cycle.indexOf(value as T)
  return cycle[(Math.max(at, 0) + 1) % cycle.length]
}

/** "none" → "right" → "below" → "none"; anything else counts as "none". */
export function nextReadingPane(value: unknown): (typeof READING_PANES)[number] {
  return nextOf(READING_PANES, value)
}

/** "default" → "comfortable" → "compact" → "default"; anything else counts as "default". */
export function nextDensity(value: unknown): (typeof DENSITIES)[number] {
  return nextOf(DENSITIES, value)
}

/** The opposite of the conversation view; missing counts as off. */
export function nextConversationView(value: unknown): boolean {
  return value !== true
}
