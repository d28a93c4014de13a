import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import PreviewSwitcher from './PreviewSwitcher.vue'

const layoutMarker = () => document.documentElement.getAttribute('data-layout')

async function load(stored: Record<string, string> = {}) {
  vi.resetModules()
  for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value)
  return import('./usePreviewShell')
}

beforeEach(() => {
  localStorage.clear()
  window.history.replaceState(null, '', '/webmail/inbox?msg=42')
})
afterEach(() => {
  document.documentElement.removeAttribute('data-layout')
  document.body.innerHTML = ''
})

describe('usePreviewShell', () => {
  it.each([
    [{}, 'web'],
    [{ 'quorvel.desktopLayout': 'classic' }, 'desktop'],
    [{ 'quorvel.desktopLayout': 'classic', 'quorvel.previewShell': 'mobile' }, 'mobile'],
    [{ 'quorvel.previewShell': 'tablet' }, 'web'],
  ])('starts from %j as %s', async (stored, expected) => {
    const { usePreviewShell } = await load(stored)
    expect(usePreviewShell().choice.value).toBe(expected)
  })

  it('"Web" remembers the desktop layout and "Desktop" brings it back', async () => {
    const { usePreviewShell } = await load({ 'quorvel.desktopLayout': 'modern' })
    const preview = usePreviewShell()
    preview.choose('web')
    expect(layoutMarker()).toBeNull()
    expect(localStorage.getItem('quorvel.previewShell.lastDesktop')).toBe('modern')
    expect(localStorage.getItem('quorvel.previewShell')).toBe('web')

    preview.choose('web')
    expect(localStorage.getItem('quorvel.previewShell.lastDesktop')).toBe('modern')

    preview.choose('desktop')
    expect(layoutMarker()).toBe('modern')
    expect(localStorage.getItem('quorvel.previewShell')).toBe('desktop')
  })

  it.each([
    ['nothing remembered', {}],
    ['a remembered "standard"', { 'quorvel.previewShell.lastDesktop': 'standard' }],
    ['an unknown layout', { 'quorvel.previewShell.lastDesktop': 'tiles' }],
  ])('"Desktop" with %s gives "native"', async (_case, stored) => {
    const { usePreviewShell } = await load(stored)
    usePreviewShell().choose('desktop')
    expect(layoutMarker()).toBe('native')
  })
})

describe('PreviewSwitcher', () => {
  it('opens the phone frame on the current address and goes back to "Web" on a click beside it', async () => {
    vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(700)
    await load({ 'quorvel.desktopLayout': 'classic' })
    const wrapper = mount(PreviewSwitcher)
    const mobile = wrapper.findAll('button').find((button) => button.text() === 'Mobile')
    await mobile!.trigger('click')

    const frame = wrapper.find('[data-testid="preview-frame"]')
    const source = new URL(frame.attributes('src')!)
    expect(source.pathname).toBe('/webmail/inbox')
    expect(Object.fromEntries(source.searchParams)).toEqual({ msg: '42', shell: 'phone' })
    expect(wrapper.find('[data-testid="preview-phone"]').attributes('style')).toBe('width: 390px; height: 660px;')
    expect(mobile!.attributes('aria-pressed')).toBe('true')

    await wrapper.find('[data-testid="preview-phone"]').trigger('click')
    expect(wrapper.find('[data-testid="preview-overlay"]').exists()).toBe(true)

    await wrapper.find('[data-testid="preview-overlay"]').trigger('click')
    await nextTick()
    expect(wrapper.find('[data-testid="preview-overlay"]').exists()).toBe(false)
    expect(localStorage.getItem('quorvel.previewShell')).toBe('web')
    expect(localStorage.getItem('quorvel.previewShell.lastDesktop')).toBe('classic')
    wrapper.unmount()
  })
})
