import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { createMemoryHistory, createRouter } from 'vue-router'

/** Stands in for whichever view a route shows; App only decides when a view is built afresh. */
const View = defineComponent({ render: () => h('main') })

// The real mail view takes seconds to load and has nothing to do with the wake-up rule; should
// anything the root imports ever reach it, it stays out of these cases.
vi.mock('@/mail/WebmailView.vue', async () => {
  const vue = await import('vue')
  return { default: vue.defineComponent({ render: () => vue.h('main') }) }
})

function testRouter() {
  return createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/', component: View },
      { path: '/webmail', component: View },
      { path: '/webmail/login', component: View },
      { path: '/webmail/:folder', component: View },
      { path: '/confidential/:token', component: View },
    ],
  })
}

/** Mounts the root at `address`; modules are fresh so the launch query is read anew. */
async function mountApp(address: string, { pageQuery = '', desktop = false } = {}) {
  vi.resetModules()
  window.history.replaceState(null, '', `/${pageQuery}`)
  if (desktop) window.__QUORVEL_HOST__ = { invoke: () => Promise.resolve(null) }
  const [{ default: App }, { i18n }] = await Promise.all([import('./App.vue'), import('./i18n')])
  const router = testRouter()
  await router.push(address)
  const wrapper = mount(App, { global: { plugins: [router, i18n] }, attachTo: document.body })
  await flushPromises()
  return { wrapper, router }
}

// The first import of the root and what it draws (icons, catalogues) takes seconds on a
// busy machine. Paid once here, outside the time limit of any one case, so that the cases
// only re-run modules already prepared and check nothing but the rule they are about.
beforeAll(async () => {
  await Promise.all([import('./App.vue'), import('./i18n')])
}, 60_000)

afterEach(() => {
  delete window.__QUORVEL_HOST__
  localStorage.clear()
  document.body.innerHTML = ''
  window.history.replaceState(null, '', '/')
})

describe('App', () => {
  it.each([
    ['/', true],
    ['/webmail', false],
    ['/webmail/archive', false],
    ['/webmail/login?add=1', false],
    ['/confidential/abc', false],
  ])('an api:wakeup event on %s re-creates the view: %s', async (address, recreated) => {
    const { wrapper } = await mountApp(address)
    const before = wrapper.find('main').element
    expect(before).toBeDefined()

    window.dispatchEvent(new Event('api:wakeup'))
    await flushPromises()
    const after = wrapper.find('main').element
    expect(after !== before).toBe(recreated)
    expect(wrapper.find('main').exists()).toBe(true)
    wrapper.unmount()
  })

  it('stops listening for api:wakeup once unmounted', async () => {
    const removed = vi.spyOn(window, 'removeEventListener')
    const { wrapper } = await mountApp('/webmail/login')
    wrapper.unmount()
    expect(removed).toHaveBeenCalledWith('api:wakeup', expect.any(Function))
  })

  it.each([
    ['in a browser', '', false, true],
    ['in the phone preview frame', '?shell=phone', false, false],
    ['in the desktop host', '', true, false],
  ])('shows the preview switcher %s: %s', async (_case, pageQuery, desktop, shown) => {
    const { wrapper } = await mountApp('/webmail/login', { pageQuery, desktop })
    expect(wrapper.find('[data-testid="preview-switcher"]').exists()).toBe(shown)
    wrapper.unmount()
  })
})
