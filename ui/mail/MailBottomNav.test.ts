import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { i18n } from '@/shell/i18n'
import MailBottomNav from './MailBottomNav.vue'

function mountNav(props: Record<string, unknown>) {
  return mount(MailBottomNav, { props, global: { plugins: [i18n] } })
}

describe('phone tab bar', () => {
  it.each([
    ['mail, with no tool open', '', 'mail', 'open-folders', []],
    ['mail, with a tool open', 'calendar', 'mail', 'go-mail', []],
    ['another tool', 'calendar', 'contacts', 'select-tool', ['contacts']],
    ['the open tool', 'settings', 'settings', null, null],
  ])('tapping %s', async (_case, activeTool, tab, event, args) => {
    const nav = mountNav({ activeTool })
    await nav.find(`[data-tab="${tab}"]`).trigger('click')
    const events = Object.keys(nav.emitted()).filter((name) => ['go-mail', 'open-folders', 'select-tool'].includes(name))
    expect(events).toEqual(event ? [event] : [])
    if (event) expect(nav.emitted(event)).toEqual([args])
  })

  it('marks the tab in use and carries the unread badge on mail', async () => {
    const nav = mountNav({ activeTool: '', unread: 120 })
    expect(nav.findAll('[data-tab]').map((tab) => tab.text())).toEqual(['99+Mail', 'Calendar', 'Contacts', 'Settings'])
    expect(nav.find('[data-tab="mail"]').attributes('aria-current')).toBe('page')
    await nav.setProps({ activeTool: 'contacts', unread: 0 })
    expect(nav.find('.bottom-nav-unread').exists()).toBe(false)
    expect(nav.find('[data-tab="contacts"]').attributes('aria-current')).toBe('page')
    expect(nav.find('[data-tab="mail"]').attributes('aria-current')).toBeUndefined()
    await nav.setProps({ hidden: true })
    expect(nav.find('.mail-bottom-nav').exists()).toBe(false)
  })
})
