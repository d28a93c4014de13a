import { describe, expect, it, vi } from 'vitest'
import { addBlock, blockListRows, blockRequestFor, removeBlock, type BlockListApi } from './blockList'

describe('block list rows', () => {
  it('reads addresses and domains with their fallbacks', () => {
    const rows = blockListRows({
      blockedEmails: [
        { _id: 'a', blockType: 'email', value: 'x@spam.test' },
        { _id: 'b', email: 'y@spam.test' } as never,
        { _id: 'c', blockType: 'email', value: '' },
      ],
      blockedDomains: [{ _id: 'd', blockType: 'domain', value: 'spam.test', domain: 'spam.test' } as never],
    })
    expect(rows.emails.map((row) => [row.id, row.label])).toEqual([
      ['a', 'x@spam.test'],
      ['b', 'y@spam.test'],
    ])
    expect(rows.domains).toEqual([{ id: 'd', blockType: 'domain', value: 'spam.test', label: '*@spam.test' }])
    expect(blockListRows(undefined)).toEqual({ emails: [], domains: [] })
  })

  it.each([
    ['  x@spam.test ', { blockType: 'email', value: 'x@spam.test' }],
    ['@spam.test', { blockType: 'domain', value: 'spam.test' }],
    ['@@spam.test', { blockType: 'domain', value: 'spam.test' }],
    ['@@', null],
    ['   ', null],
  ])('%j blocks %j', (typed, expected) => {
    expect(blockRequestFor(typed)).toEqual(expected)
  })
})

describe('changing the block list', () => {
  const api = (block: unknown): BlockListApi => ({
    getBlocklist: vi.fn(),
    createBlock: vi.fn().mockResolvedValue({ block }),
    deleteBlock: vi.fn().mockResolvedValue({ message: 'Unblocked' }),
  })

  it('needs an identifier in the answer to a block', async () => {
    await expect(addBlock('m', { blockType: 'email', value: 'x@y.test' }, api({}))).rejects.toThrow('No block id returned')
    const row = await addBlock('m', { blockType: 'domain', value: 'y.test' }, api({ _id: 'n1' }))
    expect(row).toEqual({ id: 'n1', blockType: 'domain', value: 'y.test', label: '*@y.test' })
  })

  it('refuses to lift an entry without identifier', async () => {
    const service = api({})
    await expect(removeBlock('m', { id: '' }, service)).rejects.toThrow()
    expect(service.deleteBlock).not.toHaveBeenCalled()
    await removeBlock('m', { id: 'b1' }, service)
    expect(service.deleteBlock).toHaveBeenCalledWith('m', 'b1')
  })
})
