/** The icon of each folder in the account tree and the move sheet. */
import type { Component } from 'vue'
import { Archive, Clock, FileText, Folder, Inbox, Send, ShieldAlert, Star, Trash2, AlarmClock } from 'lucide-vue-next'

const ICONS: Readonly<Record<string, Component>> = {
  inbox: Inbox,
  sent: Send,
  drafts: FileText,
  scheduled: Clock,
  spam: ShieldAlert,
  junk: ShieldAlert,
  trash: Trash2,
  archive: Archive,
  starred: Star,
  snoozed: AlarmClock,
}

export function folderIcon(slug: string): Component {
  return ICONS[slug] ?? Folder
}
