import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installFakeFetch, ok } from '@/api/testing/fakeFetch'
import { accountFor, storeSession, storedEmails } from './testing/sessionFixtures'

const A = accountFor('a@quorvel.test')
const B = accountFor('b@quorvel.test')

beforeEach(() => {
  vi.resetModules()
  localStorage.clear()
  installFakeFetch(() => ok({ delegatedMailboxes: [] }))
})

afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

async function load() {
  const [actions, push] = await Promise.all([import('./signOutActions'), import('./pushCoverage')])
  const navigation = { toSignIn: vi.fn(), reload: vi.fn() }
  return { ...actions, ...push, navigation }
}

const never = () => new Promise<void>(() => undefined)

describe('sign-out actions', () => {
  it.each([
    { case: 'the only account', stored: [A], out: A.email, left: [], leaves: 'toSignIn' },
    { case: 'one of two accounts', stored: [A, B], out: B.email, left: [A.email], leaves: 'reload' },
  ] as const)('signing out $case stops push for its mailbox, then signs out and leaves the page', async (row) => {
    storeSession(row.stored, row.stored[0]?.email)
    const { signOutAccount, registerPushUncover, navigation } = await load()
    const uncovered: string[] = []
    registerPushUncover((mailboxId) => {
      uncovered.push(mailboxId)
    })
    await signOutAccount(row.out, navigation)
    expect(uncovered).toEqual([accountFor(row.out).mailboxId])
    expect(storedEmails()).toEqual(row.left)
    expect(navigation[row.leaves]).toHaveBeenCalledOnce()
  })

  it('waits at most 1500 ms for a push service that never answers', async () => {
    vi.useFakeTimers()
    storeSession([A, B], A.email)
    const { signOutActiveAccount, registerPushUncover, navigation } = await load()
    registerPushUncover(never)

    const done = signOutActiveAccount(navigation)
    await vi.advanceTimersByTimeAsync(1499)
    expect(storedEmails()).toEqual([A.email, B.email])
    expect(navigation.reload).not.toHaveBeenCalled()

    await vi.advanceTimersByTimeAsync(1)
    await done
    expect(storedEmails()).toEqual([B.email])
    expect(navigation.reload).toHaveBeenCalledOnce()
  })

  it('does not wait for a push service that fails at once', async () => {
    vi.useFakeTimers()
    storeSession([A], A.email)
    const { signOutAccount, registerPushUncover, navigation } = await load()
    registerPushUncover(() => Promise.reject(new Error('offline')))
    await signOutAccount(A.email, navigation)
    expect(storedEmails()).toEqual([])
    expect(navigation.toSignIn).toHaveBeenCalledOnce()
  })

  it('signing out of all stops push for every mailbox in parallel, each call capped', async () => {
    vi.useFakeTimers()
    storeSession([A, B], A.email)
    const { signOutAllAccounts, registerPushUncover, navigation } = await load()
    const asked: string[] = []
    registerPushUncover((mailboxId) => {
      asked.push(mailboxId)
      return never()
    })

    const done = signOutAllAccounts(navigation)
    expect(asked).toEqual([A.mailboxId, B.mailboxId])
    await vi.advanceTimersByTimeAsync(1500)
    await done
    expect(localStorage.getItem('webmail_accounts')).toBeNull()
    expect(localStorage.getItem('webmail_token')).toBeNull()
    expect(navigation.toSignIn).toHaveBeenCalledOnce()
  })

  it('without a push service signs out at once', async () => {
    storeSession([A], A.email)
    const { signOutAllAccounts, navigation } = await load()
    await signOutAllAccounts(navigation)
    expect(navigation.toSignIn).toHaveBeenCalledOnce()
  })
})
