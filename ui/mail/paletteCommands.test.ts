import { describe, expect, it, vi } from 'vitest'
import {
  buildCommands,
  filterCommands,
  movedHighlight,
  nextConversationView,
  nextDensity,
  nextReadingPane,
  type PaletteActions,
  type PaletteSources,
} from './paletteCommands'

function actions(): PaletteActions {
  return {
    compose: vi.fn(),
    goFolder: vi.fn(),
    goLabel: vi.fn(),
    openSettings: vi.fn(),
    refresh: vi.fn(),
    toggleSplitView: vi.fn(),
    toggleDensity: vi.fn(),
    toggleConversationView: vi.fn(),
    openKeyboardHelp: vi.fn(),
    openAiAssist: vi.fn(),
    switchAccount: vi.fn(),
    signOut: vi.fn(),
    search: vi.fn(),
  }
}

const SOURCES: PaletteSources = {
  locale: 'en',
  labels: [{ slug: 'work', displayName: 'Work' }],
  accounts: [
    { email: 'me@quorvel.test', name: 'Me' },
    { email: 'team@quorvel.test', name: 'Team' },
    { email: 'bare@quorvel.test' },
  ],
  activeEmail: 'me@quorvel.test',
}

describe('palette commands', () => {
  it('lists every command in the table order', () => {
    const ids = buildCommands(SOURCES, actions()).map((command) => command.id)
    expect(ids).toEqual([
      'compose',
      'go-inbox', 'go-sent', 'go-drafts', 'go-snoozed', 'go-archive', 'go-trash', 'go-spam', 'go-starred', 'go-important', 'go-scheduled',
      'go-label-work',
      'settings-profile', 'settings-signatures', 'settings-look-feel', 'settings-composing', 'settings-inbox-behavior',
      'settings-labels-folders', 'settings-rules', 'settings-forwarding', 'settings-keyboard', 'settings-data', 'settings-advanced',
      'refresh', 'toggle-split', 'toggle-density', 'toggle-conversation', 'open-keyboard-help', 'open-ai-assist',
      'switch-team@quorvel.test', 'switch-bare@quorvel.test',
      'sign-out',
    ])
  })

  it('names accounts and labels, and offers no sign-out without an active account', () => {
    const commands = buildCommands(SOURCES, actions())
    const byId = new Map(commands.map((command) => [command.id, command]))
    expect(byId.get('switch-team@quorvel.test')).toMatchObject({ label: 'Switch to Team', sublabel: 'team@quorvel.test' })
    expect(byId.get('switch-bare@quorvel.test')?.label).toBe('Switch to bare@quorvel.test')
    expect(byId.get('go-label-work')?.label).toBe('Go to label: Work')
    expect(byId.get('sign-out')?.sublabel).toBe('me@quorvel.test')
    const signedOut = buildCommands({ ...SOURCES, activeEmail: null }, actions()).map((command) => command.id)
    expect(signedOut).not.toContain('sign-out')
  })

  it('opens each settings entry at the settings page key', () => {
    const run = actions()
    for (const command of buildCommands(SOURCES, run)) if (command.id.startsWith('settings-')) command.run()
    expect(vi.mocked(run.openSettings).mock.calls.map(([section]) => section)).toEqual([
      'profile', 'signatures', 'lookfeel', 'composing', 'inbox', 'labels', 'rules', 'forwarding', 'keyboard', 'data', 'advanced',
    ])
  })

  it.each([
    ['gti', 'go-inbox'],
    ['inbx', 'go-inbox'],
    ['  Go to Inbox ', 'go-inbox'],
    ['logout', 'sign-out'],
    ['team@', 'switch-team@quorvel.test'],
  ])('the filter %j finds %s, with the search last', (filter, id) => {
    const shown = filterCommands(buildCommands(SOURCES, actions()), filter, 'en', vi.fn())
    expect(shown.map((command) => command.id)).toContain(id)
    expect(shown.at(-1)?.id).toBe('search-mail')
    expect(shown.at(-1)?.label).toBe(`Search mail: "${filter.trim()}"`)
  })

  it('a filter nothing holds, even letter by letter, leaves the search alone; it searches the trimmed text', () => {
    const search = vi.fn()
    const shown = filterCommands(buildCommands(SOURCES, actions()), ' zzqx ', 'en', search)
    expect(shown.map((command) => command.id)).toEqual(['search-mail'])
    shown[0].run()
    expect(search).toHaveBeenCalledWith('zzqx')
  })

  it('an empty filter keeps every command and offers no search', () => {
    const commands = buildCommands(SOURCES, actions())
    expect(filterCommands(commands, '   ', 'en', vi.fn())).toEqual(commands)
  })

  it('speaks German', () => {
    const commands = buildCommands({ ...SOURCES, locale: 'de' }, actions())
    expect(commands.find((command) => command.id === 'go-inbox')?.label).toBe('Gehe zu Posteingang')
  })

  it.each([
    [0, -1, 5, 4],
    [4, 1, 5, 0],
    [2, 1, 5, 3],
    [0, 1, 0, 0],
  ] as const)('the highlight at %i moved by %i of %i rows is %i', (index, step, count, expected) => {
    expect(movedHighlight(index, step, count)).toBe(expected)
  })
})

describe('view setting cycles', () => {
  it.each([
    [undefined, 'right'],
    ['none', 'right'],
    ['right', 'below'],
    ['below', 'none'],
    ['sideways', 'right'],
  ])('reading pane %j becomes %s', (value, expected) => expect(nextReadingPane(value)).toBe(expected))

  it.each([
    [undefined, 'comfortable'],
    ['default', 'comfortable'],
    ['comfortable', 'compact'],
    ['compact', 'default'],
  ])('density %j becomes %s', (value, expected) => expect(nextDensity(value)).toBe(expected))

  it.each([
    [undefined, true],
    [false, true],
    [true, false],
  ])('conversation view %j becomes %s', (value, expected) => expect(nextConversationView(value)).toBe(expected))
})
