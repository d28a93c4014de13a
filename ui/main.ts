import { createApp } from 'vue'
import { createPinia } from 'pinia'
import App from './shell/App.vue'
import { i18n } from './shell/i18n'
import { phoneShell } from './shell/phoneShell'
import { runPhoneStartup } from './shell/phoneStartup'
import { platform } from './shell/platform'
import { createAppRouter } from './shell/router'
import { registerServiceWorker } from './shell/serviceWorker'
import { installTestHooks } from './shell/testHooks'
import { applyDesktopLayout } from './shell/useDesktopLayout'
import { initTheme } from './shell/useTheme'
import './shell/style.css'

initTheme()

const currentPlatform = platform()
document.documentElement.setAttribute('data-platform', currentPlatform)
applyDesktopLayout()

const router = createAppRouter()
const app = createApp(App)
app.use(createPinia())
app.use(router)
app.use(i18n)
app.mount('#app')

// Release builds leave this out entirely: the condition is decided at build time.
if (import.meta.env.MODE !== 'production' || import.meta.env.VITE_TEST_HOOKS === '1') {
  installTestHooks(router)
}

if (currentPlatform === 'web') {
  void registerServiceWorker()
}

const shell = phoneShell()
if (shell && (currentPlatform === 'ios' || currentPlatform === 'android')) {
  runPhoneStartup(shell, currentPlatform, router)
}
