import { afterEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import type { UploadResult } from '@/api/types'
import { useToasts } from '@/shell/useToasts'
import { useComposeAttachments } from './useComposeAttachments'

interface Deferred {
  file: File
  resolve: (result: UploadResult) => void
  reject: (error: Error) => void
}

function deferredUploads() {
  const calls: Deferred[] = []
  const upload = vi.fn(
    (_mailboxId: string, file: File) =>
      new Promise<UploadResult>((resolve, reject) => {
        calls.push({ file, resolve, reject })
      }),
  )
  return { calls, upload }
}

const file = (name: string, size = 10, type = 'application/pdf') => new File([new Uint8Array(size)], name, { type })
const flush = async () => {
  for (let i = 0; i < 5; i++) await nextTick()
}

afterEach(() => useToasts().clear())

describe('compose attachments', () => {
  it('keeps a blocked file as a chip without uploading it and uploads the next one', async () => {
    const { calls, upload } = deferredUploads()
    const files = useComposeAttachments({ mailboxId: () => 'mb1', upload })
    const done = files.addFiles([file('tool.exe'), file('report.pdf', 2048)])
    await flush()
    expect(files.attachments.value.map((entry) => [entry.name, entry.status])).toEqual([
      ['tool.exe', 'blocked'],
      ['report.pdf', 'uploading'],
    ])
    expect(upload).toHaveBeenCalledTimes(1)
    expect(files.uploading.value).toBe(true)
    calls[0]?.resolve({ blobId: 'b1', type: 'application/pdf', size: 2050 })
    await done
    expect(files.ready.value).toEqual([{ blobId: 'b1', name: 'report.pdf', type: 'application/pdf', size: 2050 }])
    expect(files.attachments.value[0]?.localId).toMatch(/^att_[0-9a-z]+_1$/)
  })

  it('uploads one file at a time, and a removed upload lets the next go on', async () => {
    const { calls, upload } = deferredUploads()
    const files = useComposeAttachments({ mailboxId: () => 'mb1', upload, idPrefix: 'rep_' })
    const done = files.addFiles([file('a.pdf'), file('b.pdf'), file('c.pdf')])
    await flush()
    expect(calls.map((call) => call.file.name)).toEqual(['a.pdf'])
    const first = files.attachments.value[0]
    expect(first?.localId.startsWith('rep_')).toBe(true)
    files.remove(first!.localId)
    calls[0]?.resolve({ blobId: 'late', type: 'application/pdf', size: 1 })
    await flush()
    expect(calls.map((call) => call.file.name)).toEqual(['a.pdf', 'b.pdf'])
    calls[1]?.reject(new Error('Payload too large'))
    await flush()
    calls[2]?.resolve({ blobId: 'c', type: '', size: 10 })
    await done
    expect(files.attachments.value.map((entry) => [entry.name, entry.status, entry.error])).toEqual([
      ['b.pdf', 'error', 'Payload too large'],
      ['c.pdf', 'ready', undefined],
    ])
    expect(files.hasFailed.value).toBe(true)
    expect(files.ready.value).toEqual([{ blobId: 'c', name: 'c.pdf', type: 'application/pdf', size: 10 }])
    expect(useToasts().toasts.value.map((toast) => [toast.title, toast.message])).toEqual([
      ['Attach failed', 'b.pdf: Payload too large'],
    ])
  })

  it('adds nothing without a mailbox, and can leave dangerous types alone', async () => {
    const { upload } = deferredUploads()
    const none = useComposeAttachments({ mailboxId: () => undefined, upload })
    await none.addFiles([file('a.pdf')])
    expect(none.attachments.value).toEqual([])
    expect(useToasts().toasts.value.map((toast) => [toast.title, toast.message])).toEqual([
      ['Attach failed', 'Missing mailbox context'],
    ])
    const open = useComposeAttachments({ mailboxId: () => 'mb1', upload, blockDangerousTypes: false })
    void open.addFiles([file('tool.exe', 3, '')])
    await flush()
    expect(open.attachments.value[0]).toMatchObject({ status: 'uploading', type: 'application/octet-stream' })
  })
})
