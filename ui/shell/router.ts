import {
  createRouter,
  createWebHistory,
  type RouteRecordRaw,
  type Router,
  type RouterHistory,
} from 'vue-router'
import { homePath, routeGuard, settingsRedirect } from './routeGuard'
import { readStorage } from './storage'

/** A session is stored once sign-in has written the active account's token. */
function hasStoredSession(): boolean {
  return Boolean(readStorage('webmail_token'))
}

// The confidential viewer lands later; until then its route shows which view
// belongs there, so the public address and the guard behave as they will.
const PlaceholderView = () => import('./views/PlaceholderView.vue')
const WebmailView = () => import('@/mail/WebmailView.vue')

const routes: RouteRecordRaw[] = [
  { path: '/', redirect: () => homePath(hasStoredSession()) },
  { path: '/webmail/login', name: 'webmail-login', component: () => import('@/session/WebmailLogin.vue') },
  { path: '/webmail', name: 'webmail', component: WebmailView },
  {
    path: '/webmail/settings',
    name: 'webmail-settings',
    component: WebmailView,
    beforeEnter: (to) => settingsRedirect(to.query),
  },
  {
    path: '/webmail/:folder',
    name: 'webmail-folder',
    component: WebmailView,
  },
  {
    path: '/confidential/:token',
    name: 'confidential-viewer',
    component: PlaceholderView,
    props: { title: 'Confidential message' },
    meta: { public: true },
  },
  { path: '/:unknown(.*)*', redirect: () => homePath(hasStoredSession()) },
]

export function createAppRouter(history: RouterHistory = createWebHistory()): Router {
  const router = createRouter({ history, routes })
  router.beforeEach((to) => routeGuard(to, hasStoredSession()))
  return router
}
