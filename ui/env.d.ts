/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Address of the mail service's HTTP API; empty means the local service. */
  readonly VITE_API_BASE?: string
  /** Commit of the interface build, written into version.json. */
  readonly VITE_BUILD_COMMIT?: string
}

interface ImportMeta {
  readonly env: ImportMetaEnv
}

declare module '*.vue' {
  import type { DefineComponent } from 'vue'
  const component: DefineComponent<object, object, unknown>
  export default component
}
