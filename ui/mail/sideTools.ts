/**
 * Which component fills the mail screen's side-tool place for each tool. Tools
 * not listed show `SideToolPanel`, the "not available yet" place. Each tool's
 * code is loaded the first time it is opened.
 */
import { defineAsyncComponent, type Component } from 'vue'
import type { SideToolName } from './layoutQuery'
import SideToolPanel from './SideToolPanel.vue'

type ToolLoader = () => Promise<{ default: Component }>

const TOOL_LOADERS: Partial<Record<SideToolName, ToolLoader>> = {
  settings: () => import('@/settings/SettingsView.vue'),
  filters: () => import('@/settings/rules/WebmailFilters.vue'),
  contacts: () => import('@/tools/WebmailContacts.vue'),
  blocklist: () => import('@/tools/WebmailBlocklist.vue'),
}

const loaded = new Map<SideToolName, Component>()

/** The component for a tool; every tool takes `mailboxId` and emits `close`. */
export function sideToolComponent(tool: SideToolName): Component {
  const loader = TOOL_LOADERS[tool]
  if (!loader) return SideToolPanel
  let component = loaded.get(tool)
  if (!component) {
    component = defineAsyncComponent(loader)
    loaded.set(tool, component)
  }
  return component
}

/** True when the tool has its own view in this build. */
export function hasSideTool(tool: SideToolName): boolean {
  return Boolean(TOOL_LOADERS[tool])
}
