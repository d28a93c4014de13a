/**
 * Client side of the desktop host's bridge. The host injects a frozen global
 * object before any page script runs; its presence is how the interface knows
 * it runs inside the desktop application.
 */
export interface QuorvelHostBridge {
  invoke(service: string, operation: string, args?: Record<string, unknown>): Promise<unknown>
}

declare global {
  interface Window {
    __QUORVEL_HOST__?: QuorvelHostBridge
  }
}

export function hostBridge(): QuorvelHostBridge | null {
  if (typeof window === 'undefined') return null
  const bridge = window.__QUORVEL_HOST__
  return bridge && typeof bridge.invoke === 'function' ? bridge : null
}

export function isDesktopHost(): boolean {
  return hostBridge() !== null
}

/** Calls a host operation; rejects with an Error when the host refuses or is absent. */
export async function invokeHost<T = unknown>(
  service: string,
  operation: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  const bridge = hostBridge()
  if (!bridge) throw new Error('The desktop host is not available')
  return (await bridge.invoke(service, operation, args)) as T
}

// ---------------------------------------------------------------------------
// Typed wrappers of the host services. Every call can fail (the host refuses
// a path outside its folders, the user cancels, the host is absent): callers
// catch and fall back.
// ---------------------------------------------------------------------------

/** DOM event on `window` that carries host events to the page. */
export const HOST_EVENT = 'quorvel:host-event'
/** DOM event on `window` that carries the messages of a streaming channel. */
export const HOST_CHANNEL = 'quorvel:host-channel'

export interface HostEventDetail<T = unknown> {
  event: string
  /** The listener the host delivered this to (the value `listen` answered). */
  id: number
  payload: T
}

export interface HostChannelDetail<T = unknown> {
  channel: number
  index: number
  message: T
}

export interface DirEntry {
  name: string
  isDirectory: boolean
  isFile: boolean
  isSymlink: boolean
}

export const hostFs = {
  mkdir: (path: string, options: { recursive?: boolean } = {}) =>
    invokeHost<null>('fs', 'mkdir', { path, ...options }),
  readDir: (path: string) => invokeHost<DirEntry[]>('fs', 'read_dir', { path }),
  readFile: async (path: string) => Uint8Array.from(await invokeHost<number[]>('fs', 'read_file', { path })),
  readTextFile: (path: string) => invokeHost<string>('fs', 'read_text_file', { path }),
  /** The file's lines without their line ends, read in batches. */
  async *readTextFileLines(path: string): AsyncGenerator<string, void, undefined> {
    const rid = await invokeHost<number>('fs', 'read_text_file_lines', { path })
    try {
      for (;;) {
        const batch = await invokeHost<{ lines: string[]; done: boolean }>('fs', 'read_text_file_lines_next', { rid })
        yield* batch.lines
        if (batch.done) return
      }
    } finally {
      await invokeHost('resources', 'close', { rid }).catch(() => undefined)
    }
  },
  /** Replaces the file whole (never half-written), or appends with `append`. */
  writeTextFile: (path: string, contents: string, options: { append?: boolean; create?: boolean } = {}) =>
    invokeHost<null>('fs', 'write_text_file', { path, contents, ...options }),
  copyFile: (fromPath: string, toPath: string) => invokeHost<null>('fs', 'copy_file', { fromPath, toPath }),
  rename: (oldPath: string, newPath: string) => invokeHost<null>('fs', 'rename', { oldPath, newPath }),
  remove: (path: string, options: { recursive?: boolean } = {}) =>
    invokeHost<null>('fs', 'remove', { path, ...options }),
  exists: (path: string) => invokeHost<boolean>('fs', 'exists', { path }),
}

export interface DialogFilter {
  name: string
  extensions: string[]
}

export interface OpenDialogOptions {
  title?: string
  directory?: boolean
  multiple?: boolean
  defaultPath?: string
  filters?: DialogFilter[]
}

export const hostDialog = {
  /** A modal message box; resolves when it is closed. */
  message: (message: string, options: { title?: string; kind?: 'info' | 'warning' | 'error'; okLabel?: string } = {}) =>
    invokeHost<boolean>('dialog', 'message', { message, ...options }),
  /** The chosen path (paths with `multiple`), or null when cancelled. */
  open: (options: OpenDialogOptions = {}) => invokeHost<string | string[] | null>('dialog', 'open', { ...options }),
  save: (options: { title?: string; defaultPath?: string; filters?: DialogFilter[] } = {}) =>
    invokeHost<string | null>('dialog', 'save', { ...options }),
}

export const hostOpener = {
  /** Only mailto:, tel:, http:// and https:// addresses are opened. */
  openUrl: (url: string) => invokeHost<null>('opener', 'open_url', { url }),
  openPath: (path: string) => invokeHost<null>('opener', 'open_path', { path }),
  revealItemInDir: (path: string) => invokeHost<null>('opener', 'reveal_item_in_dir', { path }),
}

export type WellKnownDirectory =
  | 'home' | 'audio' | 'cache' | 'config' | 'data' | 'local_data' | 'desktop' | 'document'
  | 'download' | 'picture' | 'public' | 'template' | 'video' | 'font' | 'runtime' | 'temp'
  | 'executable' | 'app_config' | 'app_data' | 'app_local_data' | 'app_cache' | 'app_log'

export const hostPath = {
  basename: (path: string, ext?: string) => invokeHost<string>('path', 'basename', { path, ext }),
  dirname: (path: string) => invokeHost<string>('path', 'dirname', { path }),
  extname: (path: string) => invokeHost<string>('path', 'extname', { path }),
  isAbsolute: (path: string) => invokeHost<boolean>('path', 'is_absolute', { path }),
  join: (...paths: string[]) => invokeHost<string>('path', 'join', { paths }),
  normalize: (path: string) => invokeHost<string>('path', 'normalize', { path }),
  resolve: (...paths: string[]) => invokeHost<string>('path', 'resolve', { paths }),
  /** A well-known folder, with `path` joined onto it when given. */
  resolveDirectory: (directory: WellKnownDirectory, path?: string) =>
    invokeHost<string>('path', 'resolve_directory', { directory, path }),
  documentDir: () => hostPath.resolveDirectory('document'),
  homeDir: () => hostPath.resolveDirectory('home'),
  appDataDir: () => hostPath.resolveDirectory('app_data'),
}

export const hostApp = {
  version: () => invokeHost<string>('app', 'version'),
  name: () => invokeHost<string>('app', 'name'),
  identifier: () => invokeHost<string>('app', 'identifier'),
  bundleType: () => invokeHost<string>('app', 'bundle_type'),
  shellVersion: () => invokeHost<string>('app', 'shell_version'),
}

export const hostProcess = {
  /** Starts the application again; the promise only settles when the restart failed. */
  restart: () => invokeHost<never>('process', 'restart'),
}

export type Unlisten = () => Promise<void>

export const hostEvents = {
  /** Calls `handler` with each payload of `event` until the returned function is called. */
  async listen<T = unknown>(event: string, handler: (payload: T, detail: HostEventDetail<T>) => void): Promise<Unlisten> {
    const id = await invokeHost<number>('event', 'listen', { event })
    const onEvent = (e: Event) => {
      const detail = (e as CustomEvent<HostEventDetail<T>>).detail
      if (detail && detail.id === id) handler(detail.payload, detail)
    }
    window.addEventListener(HOST_EVENT, onEvent)
    return async () => {
      window.removeEventListener(HOST_EVENT, onEvent)
      await invokeHost('event', 'unlisten', { event, eventId: id }).catch(() => undefined)
    }
  },
  emit: (event: string, payload?: unknown) => invokeHost<null>('event', 'emit', { event, payload }),
  emitTo: (target: string, event: string, payload?: unknown) =>
    invokeHost<null>('event', 'emit_to', { target, event, payload }),
}

let nextChannel = 1

/** A channel for streamed results: pass `id` in a call's arguments, receive each message in order. */
export function hostChannel<T = unknown>(onMessage: (message: T) => void): { id: number; close: () => void } {
  const id = nextChannel++
  const onEvent = (e: Event) => {
    const detail = (e as CustomEvent<HostChannelDetail<T>>).detail
    if (detail && detail.channel === id) onMessage(detail.message)
  }
  window.addEventListener(HOST_CHANNEL, onEvent)
  return { id, close: () => window.removeEventListener(HOST_CHANNEL, onEvent) }
}

export type MenuKind = 'Menu' | 'Submenu' | 'MenuItem' | 'Check' | 'Icon' | 'Predefined'

/** A host-side menu or menu item, held by its resource number. */
export interface MenuHandle {
  rid: number
  id: string
  kind: MenuKind
}

export type PredefinedMenuItem =
  | 'Separator' | 'Copy' | 'Cut' | 'Paste' | 'SelectAll' | 'Undo' | 'Redo' | 'Minimize'
  | 'Maximize' | 'Fullscreen' | 'Hide' | 'HideOthers' | 'ShowAll' | 'CloseWindow' | 'Quit'
  | 'About' | 'Services'

export interface MenuItemOptions {
  id?: string
  text: string
  enabled?: boolean
  /** e.g. "CmdOrCtrl+Shift+U" */
  accelerator?: string
  /** Runs when the user picks the item. */
  action?: (id: string) => void
}

/** The host event raised with {id} when the user picks an item the interface created. */
export const MENU_EVENT = 'quorvel://menu'

const menuActions = new Map<string, (id: string) => void>()
let menuListener: Promise<Unlisten> | null = null

function ensureMenuListener(): void {
  if (menuListener) return
  menuListener = hostEvents.listen<{ id: string }>(MENU_EVENT, ({ id }) => menuActions.get(id)?.(id))
  menuListener.catch(() => {
    menuListener = null
  })
}

async function newMenuItem(kind: MenuKind, options: Record<string, unknown>, action?: (id: string) => void): Promise<MenuHandle> {
  const handle = await invokeHost<MenuHandle>('menu', 'new', { kind, options })
  if (action) {
    menuActions.set(handle.id, action)
    ensureMenuListener()
  }
  return handle
}

const rids = (items: MenuHandle[]) => items.map((item) => item.rid)

export const hostMenu = {
  /** The desktop's standard menu bar (File, Edit, View, Window, Help), as a new menu. */
  createDefault: () => invokeHost<MenuHandle>('menu', 'create_default'),
  newMenu: (options: { id?: string; items?: MenuHandle[] } = {}) =>
    newMenuItem('Menu', { id: options.id, items: rids(options.items ?? []) }),
  newSubmenu: (options: { id?: string; text: string; enabled?: boolean; items?: MenuHandle[] }) =>
    newMenuItem('Submenu', { ...options, items: rids(options.items ?? []) }),
  newItem: ({ action, ...options }: MenuItemOptions) => newMenuItem('MenuItem', { ...options }, action),
  newCheckItem: ({ action, ...options }: MenuItemOptions & { checked?: boolean }) =>
    newMenuItem('Check', { ...options }, action),
  newIconItem: ({ action, icon, ...options }: MenuItemOptions & { icon?: number }) =>
    newMenuItem('Icon', { ...options, icon }, action),
  predefined: (item: PredefinedMenuItem, text?: string) => newMenuItem('Predefined', { item, text }),
  append: (menu: MenuHandle, items: MenuHandle[]) => invokeHost<null>('menu', 'append', { rid: menu.rid, items: rids(items) }),
  prepend: (menu: MenuHandle, items: MenuHandle[]) => invokeHost<null>('menu', 'prepend', { rid: menu.rid, items: rids(items) }),
  insert: (menu: MenuHandle, items: MenuHandle[], position: number) =>
    invokeHost<null>('menu', 'insert', { rid: menu.rid, items: rids(items), position }),
  remove: (menu: MenuHandle, item: MenuHandle) => invokeHost<null>('menu', 'remove', { rid: menu.rid, item: item.rid }),
  removeAt: (menu: MenuHandle, position: number) =>
    invokeHost<MenuHandle | null>('menu', 'remove_at', { rid: menu.rid, position }),
  items: (menu: MenuHandle) => invokeHost<MenuHandle[]>('menu', 'items', { rid: menu.rid }),
  get: (menu: MenuHandle, id: string) => invokeHost<MenuHandle | null>('menu', 'get', { rid: menu.rid, id }),
  popup: (menu: MenuHandle, at?: { x: number; y: number }) => invokeHost<null>('menu', 'popup', { rid: menu.rid, at }),
  text: (item: MenuHandle) => invokeHost<string>('menu', 'text', { rid: item.rid }),
  setText: (item: MenuHandle, text: string) => invokeHost<null>('menu', 'set_text', { rid: item.rid, text }),
  isEnabled: (item: MenuHandle) => invokeHost<boolean>('menu', 'is_enabled', { rid: item.rid }),
  setEnabled: (item: MenuHandle, enabled: boolean) => invokeHost<null>('menu', 'set_enabled', { rid: item.rid, enabled }),
  isChecked: (item: MenuHandle) => invokeHost<boolean>('menu', 'is_checked', { rid: item.rid }),
  setChecked: (item: MenuHandle, checked: boolean) => invokeHost<null>('menu', 'set_checked', { rid: item.rid, checked }),
  setAccelerator: (item: MenuHandle, accelerator: string | null) =>
    invokeHost<null>('menu', 'set_accelerator', { rid: item.rid, accelerator }),
  setIcon: (item: MenuHandle, icon: number | null) => invokeHost<null>('menu', 'set_icon', { rid: item.rid, icon }),
  /** Shows the menu as the window's menu bar; answers the menu it replaced. */
  setAsAppMenu: (menu: MenuHandle) => invokeHost<MenuHandle | null>('menu', 'set_as_app_menu', { rid: menu.rid }),
  setAsWindowMenu: (menu: MenuHandle) => invokeHost<MenuHandle | null>('menu', 'set_as_window_menu', { rid: menu.rid }),
  /** Releases the host's hold on a menu or item that is no longer needed. */
  close: (item: MenuHandle) => invokeHost<null>('resources', 'close', { rid: item.rid }),
}
