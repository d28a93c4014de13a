import { afterEach, describe, expect, it } from 'vitest'
import { HOST_EVENT, hostEvents, hostFs, hostMenu, MENU_EVENT } from './hostBridge'

interface Call {
  service: string
  operation: string
  args: Record<string, unknown>
}

/** Stands in for the host's injected global: records each call and answers from `answer`. */
function installHost(answer: (call: Call) => unknown): Call[] {
  const calls: Call[] = []
  Object.defineProperty(window, '__QUORVEL_HOST__', {
    configurable: true,
    value: {
      invoke: async (service: string, operation: string, args: Record<string, unknown> = {}) => {
        const call = { service, operation, args }
        calls.push(call)
        const result = answer(call)
        if (result instanceof Error) throw result
        return result
      },
    },
  })
  return calls
}

function hostEvent(detail: { event: string; id: number; payload: unknown }): void {
  window.dispatchEvent(new CustomEvent(HOST_EVENT, { detail }))
}

afterEach(() => {
  delete (window as { __QUORVEL_HOST__?: unknown }).__QUORVEL_HOST__
})

describe('host wrappers', () => {
  it('send the argument names the host reads', async () => {
    const calls = installHost(() => null)
    await hostFs.writeTextFile('/home/u/Documents/a.eml', 'body', { append: true })
    await hostFs.copyFile('/a', '/b')
    await hostFs.rename('/a', '/b')
    await hostFs.mkdir('/home/u/Documents/x', { recursive: true })
    expect(calls.map(({ operation, args }) => [operation, args])).toEqual([
      ['write_text_file', { path: '/home/u/Documents/a.eml', contents: 'body', append: true }],
      ['copy_file', { fromPath: '/a', toPath: '/b' }],
      ['rename', { oldPath: '/a', newPath: '/b' }],
      ['mkdir', { path: '/home/u/Documents/x', recursive: true }],
    ])
  })

  it('read lines batch by batch and release the reader, also when stopped early', async () => {
    const batches = [{ lines: ['a', 'b'], done: false }, { lines: ['c'], done: true }]
    const calls = installHost(({ operation }) =>
      operation === 'read_text_file_lines' ? 7 : operation === 'read_text_file_lines_next' ? batches.shift() : null,
    )
    const lines: string[] = []
    for await (const line of hostFs.readTextFileLines('/f')) lines.push(line)
    expect(lines).toEqual(['a', 'b', 'c'])
    expect(calls.at(-1)).toEqual({ service: 'resources', operation: 'close', args: { rid: 7 } })

    batches.push({ lines: ['x', 'y'], done: false })
    for await (const line of hostFs.readTextFileLines('/f')) {
      if (line === 'x') break
    }
    expect(calls.at(-1)).toEqual({ service: 'resources', operation: 'close', args: { rid: 7 } })
  })

  it('deliver only the events of their own listener until unlistened', async () => {
    let nextId = 1
    const calls = installHost(({ operation }) => (operation === 'listen' ? nextId++ : null))
    const seen: unknown[] = []
    const unlisten = await hostEvents.listen('sync', (payload) => seen.push(payload))
    hostEvent({ event: 'sync', id: 1, payload: 'mine' })
    hostEvent({ event: 'sync', id: 2, payload: 'another listener' })
    await unlisten()
    hostEvent({ event: 'sync', id: 1, payload: 'after unlisten' })
    expect(seen).toEqual(['mine'])
    expect(calls.at(-1)).toEqual({ service: 'event', operation: 'unlisten', args: { event: 'sync', eventId: 1 } })
  })

  it('run a menu item action when the host reports its click', async () => {
    const calls = installHost(({ operation, args }) => {
      if (operation === 'listen') return 41
      if (operation === 'new') return { rid: 3, id: (args.options as { id: string }).id, kind: args.kind }
      return null
    })
    const clicked: string[] = []
    const item = await hostMenu.newItem({ id: 'quorvel-check-updates', text: 'Check for Updates…', action: (id) => clicked.push(id) })
    await Promise.resolve()
    expect(calls.find((c) => c.operation === 'listen')?.args).toEqual({ event: MENU_EVENT })
    hostEvent({ event: MENU_EVENT, id: 41, payload: { id: 'quorvel-check-updates' } })
    hostEvent({ event: MENU_EVENT, id: 41, payload: { id: 'some-other-item' } })
    expect(clicked).toEqual(['quorvel-check-updates'])
    expect(item).toEqual({ rid: 3, id: 'quorvel-check-updates', kind: 'MenuItem' })
  })

  it('reject when the host refuses', async () => {
    installHost(() => new Error('fs.write_file is not permitted'))
    await expect(hostFs.exists('/usr/x')).rejects.toThrow('fs.write_file is not permitted')
  })
})
