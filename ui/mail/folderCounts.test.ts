import { describe, expect, it } from 'vitest'
import { buildCustomFolders, buildSystemFolders, readListedFolders } from './folderCounts'
import { serviceFolderName } from './folderNames'

const wire = [
  { name: 'INBOX', path: 'INBOX', unreadCount: 4, totalCount: 10 },
  { name: 'Sent', path: 'Sent', unread: 0, total: 3 },
  { name: 'Junk', path: '.Junk', unreadCount: 2, totalCount: 2 },
  { name: 'Trash', path: 'Trash' },
  { name: 'Bücher', path: 'Bücher', totalCount: 7 },
  { name: 'Βιβλία', path: 'Βιβλία', totalCount: 1 },
  { name: 'Work Stuff', path: 'Projects/Work Stuff', totalCount: 5 },
  { name: 'Bcher', path: 'Bcher', totalCount: 2 },
  { name: 'Inbox!', path: 'Inbox!', totalCount: 1 },
  { name: 'Ξένα', path: 'Ξένα' },
]

describe('folder-count pass', () => {
  const listed = readListedFolders(wire)

  it('lists the system folders in their fixed order with Scheduled fourth and the counts of their matches', () => {
    expect(buildSystemFolders(listed)).toEqual([
      { name: 'Inbox', slug: 'inbox', count: 10, unread: 4 },
      { name: 'Sent', slug: 'sent', count: 3, unread: 0 },
      { name: 'Drafts', slug: 'drafts', count: 0, unread: 0 },
      { name: 'Scheduled', slug: 'scheduled', count: 0, unread: 0 },
      { name: 'Spam', slug: 'spam', count: 2, unread: 2 },
      { name: 'Trash', slug: 'trash', count: 0, unread: 0 },
      { name: 'Archive', slug: 'archive', count: 0, unread: 0 },
    ])
  })

  it('gives every custom folder a unique slug and keeps its path for requests', () => {
    const custom = buildCustomFolders(listed)
    expect(custom.map(({ name, slug, path, count }) => [name, slug, path, count])).toEqual([
      ['Bücher', 'bcher', 'Bücher', 7],
      ['Βιβλία', 'folder-1', 'Βιβλία', 1],
      ['Work Stuff', 'projectswork-stuff', 'Projects/Work Stuff', 5],
      ['Bcher', 'bcher-2', 'Bcher', 2],
      // A custom name whose slug is a system slug must not stand for the Inbox.
      ['Inbox!', 'inbox-2', 'Inbox!', 1],
      ['Ξένα', 'folder-2', 'Ξένα', 0],
    ])
    expect(serviceFolderName('bcher', custom)).toBe('Bücher')
    expect(serviceFolderName('folder-1', custom)).toBe('Βιβλία')
    expect(serviceFolderName('inbox-2', custom)).toBe('Inbox!')
    expect(serviceFolderName('inbox', custom)).toBe('INBOX')
    expect(serviceFolderName('starred', custom)).toBe('starred')
  })

  it('reads a malformed answer as no folders', () => {
    expect(readListedFolders({ not: 'a list' })).toEqual([])
    expect(buildCustomFolders(readListedFolders([null, 3, { name: 'Archive', path: 'Archive' }]))).toEqual([])
  })
})
