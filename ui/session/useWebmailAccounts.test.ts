import 'fake-indexeddb/auto'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installFakeFetch, ok, type FakeReply, type SeenRequest } from '@/api/testing/fakeFetch'
import { TRAILING_SLOT, accountMoveForDrop, type DropTarget } from './accountDrop'
import { accountFor, storeSession, storedAccounts, storedEmails, tokenFor } from './testing/sessionFixtures'

const A = accountFor('a@quorvel.test')
const B = accountFor('b@quorvel.test')
const C = accountFor('c@quorvel.test')

let delegatedReply: FakeReply
let seen: SeenRequest[]

beforeEach(() => {
  vi.resetModules()
  localStorage.clear()
  delegatedReply = ok({ delegatedMailboxes: [] })
  seen = installFakeFetch((request) => {
    if (request.path.endsWith('/api/mail/me/delegated-mailboxes')) return delegatedReply
    return { status: 404, json: { success: false, message: 'Not found' } }
  }).seen
})

afterEach(() => {
  vi.unstubAllGlobals()
})

/** The store as a fresh page load sees it. */
async function loadStore() {
  const [{ useWebmailAccounts }, offline, compose] = await Promise.all([
    import('./useWebmailAccounts'),
    import('@/offline/offlineDatabase'),
    import('./composeWindows'),
  ])
  return { store: useWebmailAccounts(), offline, compose }
}

async function databaseNames(): Promise<string[]> {
  return (await indexedDB.databases()).map((info) => info.name ?? '').sort()
}

function sessionKeys() {
  return {
    active: localStorage.getItem('webmail_active_email'),
    webmailToken: localStorage.getItem('webmail_token'),
    authToken: localStorage.getItem('auth_token'),
    user: JSON.parse(localStorage.getItem('webmail_user') ?? 'null'),
  }
}

describe('loading the stored session', () => {
  it.each([
    ['the stored active address', [A, B], B.email, B],
    ['the first account when the stored address matches none', [A, B], 'gone@quorvel.test', A],
    ['the first account when no address is stored', [A, B], undefined, A],
  ])('makes %s active and mirrors its token', async (_case, accounts, active, expected) => {
    storeSession(accounts, active)
    const { store } = await loadStore()
    expect(store.activeAccount.value?.email).toBe(expected.email)
    expect(sessionKeys()).toEqual({
      active: active ?? null,
      webmailToken: expected.token,
      authToken: expected.token,
      user: {
        email: expected.email,
        domain: expected.domain,
        name: expected.name,
        mailboxId: expected.mailboxId,
        domainId: expected.domainId,
      },
    })
  })

  it.each([
    ['not JSON', '[{"email":'],
    ['not a list', '{"email":"a@quorvel.test"}'],
  ])('treats a stored list that is %s as empty and clears the mirrored token', async (_case, raw) => {
    storeSession(raw, 'a@quorvel.test')
    localStorage.setItem('webmail_token', 'stale')
    localStorage.setItem('auth_token', 'stale')
    localStorage.setItem('webmail_user', '{}')
    const { store } = await loadStore()
    expect(store.accounts.value).toEqual([])
    expect(store.activeAccount.value).toBeNull()
    expect(sessionKeys()).toMatchObject({ webmailToken: null, authToken: null, user: null })
  })

  it('drops entries without an address and keeps fields it does not know', async () => {
    storeSession([null, { token: 'x' }, { ...A, pinned: true }])
    const { store } = await loadStore()
    expect(store.accounts.value).toEqual([{ ...A, pinned: true }])
  })
})

describe('addAccount', () => {
  it('appends a new address and makes it active', async () => {
    storeSession([A], A.email)
    const { store } = await loadStore()
    store.addAccount(B)
    expect(storedEmails()).toEqual([A.email, B.email])
    expect(sessionKeys()).toMatchObject({ active: B.email, webmailToken: B.token, authToken: B.token })
  })

  it('replaces a stored address in its place with the new token and data and makes it active', async () => {
    storeSession([A, B, C], C.email)
    const { store } = await loadStore()
    const renewed = { ...B, token: tokenFor('renewed'), name: 'Bee', inboxUnread: undefined }
    store.addAccount(renewed)
    expect(storedEmails()).toEqual([A.email, B.email, C.email])
    expect((storedAccounts() as Array<{ token: string; name: string }>)[1]).toMatchObject({
      token: renewed.token,
      name: 'Bee',
    })
    expect(sessionKeys()).toMatchObject({ active: B.email, webmailToken: renewed.token, authToken: renewed.token })
  })
})

describe('addresses that differ only in letter case', () => {
  it('name one account when adding, reading, switching and signing out', async () => {
    storeSession([A, B, { ...A, email: 'A@Quorvel.test' }], B.email)
    const { store } = await loadStore()
    // A stored copy under another spelling is read as the same account.
    expect(storedEmails()).toEqual([A.email, B.email, 'A@Quorvel.test'])
    expect(store.accounts.value.map((account) => account.email)).toEqual([A.email, B.email])

    const renewed = { ...A, email: 'A@QUORVEL.TEST', token: tokenFor('renewed') }
    store.addAccount(renewed)
    expect(storedEmails()).toEqual(['A@QUORVEL.TEST', B.email])
    expect(sessionKeys()).toMatchObject({ active: 'A@QUORVEL.TEST', authToken: renewed.token })

    expect(store.switchAccount('b@QUORVEL.test')).toBe(true)
    expect(sessionKeys()).toMatchObject({ active: B.email, authToken: B.token })

    store.signOut('a@quorvel.test')
    expect(storedEmails()).toEqual([B.email])
  })
})

describe('switchAccount', () => {
  it('refuses an address that is not stored and changes nothing', async () => {
    storeSession([A, B], A.email)
    localStorage.setItem('compose_windows_v1', '[]')
    const { store } = await loadStore()
    expect(store.switchAccount('nobody@quorvel.test')).toBe(false)
    expect(sessionKeys()).toMatchObject({ active: A.email, authToken: A.token })
    expect(localStorage.getItem('compose_windows_v1')).toBe('[]')
  })

  it('makes the account active, mirrors its token and closes every compose window', async () => {
    storeSession([A, B], A.email)
    localStorage.setItem('compose_windows_v1', '[{"id":1}]')
    localStorage.setItem('compose_next_id_v1', '2')
    const { store, compose } = await loadStore()
    const closeAll = vi.fn()
    compose.registerComposeWindowCloser(closeAll)

    expect(store.switchAccount(B.email)).toBe(true)
    expect(sessionKeys()).toMatchObject({ active: B.email, webmailToken: B.token, authToken: B.token })
    expect(closeAll).toHaveBeenCalledOnce()
    expect(localStorage.getItem('compose_windows_v1')).toBeNull()
    expect(localStorage.getItem('compose_next_id_v1')).toBeNull()
  })
})

describe('signing out', () => {
  it.each([
    { case: 'the last account', stored: [A], active: A.email, out: A.email, left: [], nowActive: null },
    { case: 'a non-active account', stored: [A, B, C], active: B.email, out: C.email, left: [A, B], nowActive: B },
    { case: 'the active account', stored: [A, B, C], active: B.email, out: B.email, left: [A, C], nowActive: A },
  ])('of $case deletes its offline database and keeps the right account active', async (row) => {
    storeSession(row.stored, row.active)
    localStorage.setItem('compose_windows_v1', '[{"id":1}]')
    const { store, offline } = await loadStore()
    for (const account of row.stored) (await offline.openOfflineDb(account.mailboxId)).close()

    store.signOut(row.out)

    expect(storedEmails()).toEqual(row.left.map((account) => account.email))
    expect(store.activeAccount.value?.email ?? null).toBe(row.nowActive?.email ?? null)
    expect(sessionKeys()).toMatchObject({
      active: row.nowActive?.email ?? null,
      webmailToken: row.nowActive?.token ?? null,
      authToken: row.nowActive?.token ?? null,
    })
    expect(localStorage.getItem('compose_windows_v1')).toBeNull()
    const removedDb = `quorvel-mail-${row.stored.find((account) => account.email === row.out)?.mailboxId}`
    await vi.waitFor(async () => expect(await databaseNames()).not.toContain(removedDb))
    for (const account of row.left) expect(await databaseNames()).toContain(`quorvel-mail-${account.mailboxId}`)
    for (const account of row.stored) await offline.deleteOfflineDb(account.mailboxId)
  })

  it('removes the device keys of every mailbox whose session ends, and only those', async () => {
    storeSession([A, B], A.email)
    const perMailbox = (id: string) => [`webmail_user_settings_v2:${id}`, `quorvel.jmapState:${id}`, `quorvel.classicSort.${id}`]
    const kept = ['quorvel.theme', 'quorvel.classicSort.default', 'quorvel.readingPane.ratio.right', `other-app:${A.mailboxId}`]
    for (const key of [...perMailbox(A.mailboxId), ...perMailbox(B.mailboxId), ...kept]) localStorage.setItem(key, '1')
    const { store } = await loadStore()
    const present = (keys: string[]) => keys.filter((key) => localStorage.getItem(key) !== null)

    store.signOut(A.email)
    expect(present(perMailbox(A.mailboxId))).toEqual([])
    expect(present(perMailbox(B.mailboxId))).toEqual(perMailbox(B.mailboxId))
    store.signOutAll()
    expect(present(perMailbox(B.mailboxId))).toEqual([])
    expect(present(kept)).toEqual(kept)
  })

  it('logs a failed deletion of the offline database without the sign-out failing', async () => {
    storeSession([A, B], A.email)
    const { store } = await loadStore()
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined)
    vi.spyOn(indexedDB, 'deleteDatabase').mockImplementation(() => {
      throw new Error('disk gone')
    })
    store.signOut(A.email)
    expect(storedEmails()).toEqual([B.email])
    await vi.waitFor(() =>
      expect(logged).toHaveBeenCalledWith(
        '[webmail-accounts] failed to clear offline data for',
        A.mailboxId,
        expect.any(Error),
      ),
    )
  })

  it('signOutAll empties the session and deletes every database of the client, listed or not', async () => {
    storeSession([A, B], A.email)
    localStorage.setItem('compose_next_id_v1', '4')
    const { store, offline, compose } = await loadStore()
    const closeAll = vi.fn()
    compose.registerComposeWindowCloser(closeAll)
    for (const mailboxId of [A.mailboxId, B.mailboxId, 'left-over', '__anon__']) {
      ;(await offline.openOfflineDb(mailboxId)).close()
    }
    const foreign = indexedDB.open('another-app', 1)
    await new Promise((done) => (foreign.onsuccess = done))
    foreign.result.close()

    store.signOutAll()

    expect(store.accounts.value).toEqual([])
    expect(localStorage.getItem('webmail_accounts')).toBeNull()
    expect(sessionKeys()).toEqual({ active: null, webmailToken: null, authToken: null, user: null })
    expect(closeAll).toHaveBeenCalledOnce()
    expect(localStorage.getItem('compose_next_id_v1')).toBeNull()
    await vi.waitFor(async () => expect(await databaseNames()).toEqual(['another-app']))
  })
})

describe('reordering', () => {
  it.each<[string, string, DropTarget, string[]]>([
    ['A onto C', A.email, C.email, [B.email, C.email, A.email]],
    ['C onto A', C.email, A.email, [C.email, A.email, B.email]],
    ['B onto the trailing slot', B.email, TRAILING_SLOT, [A.email, C.email, B.email]],
    ['A onto itself', A.email, A.email, [A.email, B.email, C.email]],
    ['A without a target', A.email, null, [A.email, B.email, C.email]],
    ['an address that is not listed', 'x@quorvel.test', C.email, [A.email, B.email, C.email]],
  ])('dragging %s', async (_case, dragged, target, expected) => {
    storeSession([A, B, C], A.email)
    const { store } = await loadStore()
    const move = accountMoveForDrop(store.accounts.value, dragged, target)
    if (move) store.reorderAccounts(move.from, move.to)
    expect(store.accounts.value.map((account) => account.email)).toEqual(expected)
    expect(storedEmails()).toEqual(expected)
  })

  it.each([
    [-1, 0],
    [0, 3],
    [1, 1],
    [0.5, 2],
  ])('ignores the move from %s to %s', async (from, to) => {
    storeSession([A, B, C], A.email)
    const { store } = await loadStore()
    store.reorderAccounts(from, to)
    expect(storedEmails()).toEqual([A.email, B.email, C.email])
  })
})

describe('setInboxUnread', () => {
  it('stores the count on a stored account and ignores an unknown address', async () => {
    storeSession([A, B], A.email)
    const { store } = await loadStore()
    store.setInboxUnread(B.email, 7)
    const before = localStorage.getItem('webmail_accounts')
    store.setInboxUnread('nobody@quorvel.test', 3)

    expect(localStorage.getItem('webmail_accounts')).toBe(before)
    expect(store.accounts.value.map((account) => account.inboxUnread)).toEqual([undefined, 7])
    expect((storedAccounts() as Array<{ inboxUnread?: number }>)[1]?.inboxUnread).toBe(7)
  })
})

describe('delegated mailboxes', () => {
  it('lists them after the stored accounts with the signed-in token, and never stores them', async () => {
    delegatedReply = ok({
      delegatedMailboxes: [
        { fullAddress: 'team@quorvel.test', displayName: 'Team', mailboxId: 'mbx-team', delegateId: 'd1' },
        { fullAddress: 'help@quorvel.test', mailboxId: 'mbx-help', delegateId: 'd2' },
      ],
    })
    storeSession([A, B], B.email)
    const { store } = await loadStore()
    await vi.waitFor(() => expect(store.delegatedAccounts.value).toHaveLength(2))

    expect(store.delegatedAccounts.value).toEqual([
      {
        email: 'team@quorvel.test',
        token: B.token,
        name: 'Team',
        domain: 'quorvel.test',
        mailboxId: 'mbx-team',
        domainId: '',
        isDelegated: true,
        delegateId: 'd1',
      },
      expect.objectContaining({ email: 'help@quorvel.test', name: 'help', token: B.token }),
    ])
    expect(store.allAccounts.value.map((account) => account.email)).toEqual([
      A.email,
      B.email,
      'team@quorvel.test',
      'help@quorvel.test',
    ])
    expect(storedEmails()).toEqual([A.email, B.email])
    expect(seen.filter((request) => request.path.endsWith('/delegated-mailboxes'))[0]?.headers.authorization).toBe(
      `Bearer ${B.token}`,
    )
  })

  it('leaves the list empty when loading fails, and loads nothing without a session', async () => {
    storeSession([A], A.email)
    delegatedReply = { status: 500, json: { success: false, message: 'down' } }
    const { store } = await loadStore()
    await store.refreshDelegatedMailboxes()
    expect(store.delegatedAccounts.value).toEqual([])

    store.signOutAll()
    const requests = seen.length
    await store.refreshDelegatedMailboxes()
    expect(seen).toHaveLength(requests)
  })
})

describe('account tree expansion', () => {
  it('expands only the active account until the user chooses, and keeps the choice', async () => {
    storeSession([A, B], A.email)
    localStorage.setItem('quorvel.nativeTree.expanded', '{"c@quorvel.test":true,"b@quorvel.test":"yes"}')
    const { store } = await loadStore()
    expect([A, B, C].map((account) => store.isAccountExpanded(account.email))).toEqual([true, false, true])

    store.toggleAccountExpanded(A.email)
    store.toggleAccountExpanded(B.email)
    expect(JSON.parse(localStorage.getItem('quorvel.nativeTree.expanded') ?? '{}')).toEqual({
      'c@quorvel.test': true,
      'a@quorvel.test': false,
      'b@quorvel.test': true,
    })
  })

  it('treats an unreadable map as empty', async () => {
    storeSession([A, B], B.email)
    localStorage.setItem('quorvel.nativeTree.expanded', '[true')
    const { store } = await loadStore()
    expect([A, B].map((account) => store.isAccountExpanded(account.email))).toEqual([false, true])
  })
})
