/** Message records for the message view's tests. */
import { mount } from '@vue/test-utils'
import { i18n } from '@/shell/i18n'
import MailEmailView from '../MailEmailView.vue'
import type { ReaderMessage } from '../readerTypes'

export function message(id: string, overrides: Partial<ReaderMessage> = {}): ReaderMessage {
  return {
    _id: id,
    mailboxId: 'mb1',
    folder: 'inbox',
    messageId: `<${id}@example.com>`,
    fromAddress: 'ann@example.com',
    fromName: 'Ann Example',
    toAddresses: ['me@quorvel.test'],
    subject: `Subject ${id}`,
    preview: `Preview of ${id}`,
    hasAttachments: false,
    attachmentCount: 0,
    sizeBytes: 100,
    labelSlugs: [],
    isRead: true,
    isStarred: false,
    isSpam: false,
    isDraft: false,
    inReplyTo: '',
    receivedAt: '2024-03-04T09:00:00Z',
    createdAt: '2024-03-04T09:00:00Z',
    bodyText: `Body of ${id}`,
    ...overrides,
  }
}

export function conversation(count: number): ReaderMessage[] {
  return Array.from({ length: count }, (_, i) => message(`m${i}`))
}

type ViewProps = InstanceType<typeof MailEmailView>['$props']

export function mountView(props: Partial<ViewProps> & { threadMessages: ReaderMessage[] }, provide: Record<symbol, unknown> = {}) {
  return mount(MailEmailView, {
    props: { mailboxId: 'mb1', currentMailbox: 'me@quorvel.test', currentFolder: 'inbox', ...props },
    global: { plugins: [i18n], provide },
    attachTo: document.body,
  })
}

/** Waits until pending promises and the re-render they cause have settled. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 5; i++) await new Promise((resolve) => setTimeout(resolve, 0))
}
