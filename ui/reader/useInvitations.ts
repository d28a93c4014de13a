/**
 * Calendar invitations of the open conversation: found in each message's
 * first text/calendar attachment, parsed once, answered (RSVP) and added to
 * the mailbox's default calendar.
 */
import { computed, ref, shallowReactive, watch, type Ref } from 'vue'
import { mailApi } from '@/api/mailApiService'
import type { Attachment } from '@/api/types'
import { useToasts } from '@/shell/useToasts'
import { parseInvitation, type ParsedInvitation } from './icalendar'
import { calendarEventRequest, deviceTimeZone, rsvpRequest, type RsvpAnswer } from './invitationRequests'
import type { ReaderMessage } from './readerTypes'

const ANSWER_WORDS: Record<RsvpAnswer, 'Accepted' | 'Declined' | 'Tentative'> = {
  ACCEPTED: 'Accepted',
  DECLINED: 'Declined',
  TENTATIVE: 'Tentative',
}

function errorText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : ''
}

export function useInvitations(options: {
  mailboxId: Ref<string>
  messages: Ref<readonly ReaderMessage[]>
  /** The result text shown on the card after an answer was sent. */
  resultText: (answer: RsvpAnswer, organizerAddress: string) => string
}) {
  const toasts = useToasts()
  /** Message id → parsed invitation; null while pending or after "Dismiss". */
  const invitations = shallowReactive(new Map<string, ParsedInvitation | null>())
  const rsvpInFlight = shallowReactive(new Set<string>())
  const addingInFlight = shallowReactive(new Set<string>())
  const added = shallowReactive(new Set<string>())
  const results = shallowReactive(new Map<string, string>())
  const looked = new Set<string>()
  const defaultCalendarId = ref<string | null>(null)
  let calendarLookup: Promise<string | null> | null = null

  async function load(message: ReaderMessage, part: Attachment): Promise<void> {
    invitations.set(message._id, null)
    try {
      const file = await mailApi.downloadAttachment(options.mailboxId.value, part.blobId, part.filename || 'invite.ics')
      const parsed = parseInvitation(await file.blob.text())
      if (parsed) invitations.set(message._id, parsed)
      else invitations.delete(message._id)
    } catch (error) {
      invitations.delete(message._id)
      console.error('Failed to parse invite:', error)
    }
  }

  // Attachments arrive with the body, usually after the conversation was opened
  // (and a stored body may first come without them): a message is looked at
  // once it shows a calendar part.
  const attachmentKey = computed(() =>
    options.messages.value
      .map((message) => `${message._id}:${(message.attachments ?? []).map((a) => a.blobId).join(',')}`)
      .join('\n'),
  )
  watch(
    attachmentKey,
    () => {
      for (const message of options.messages.value) {
        if (looked.has(message._id)) continue
        const part = (message.attachments ?? []).find((attachment) =>
          (attachment.contentType ?? '').toLowerCase().startsWith('text/calendar'),
        )
        if (!part?.blobId) continue
        looked.add(message._id)
        void load(message, part)
      }
    },
    { immediate: true },
  )

  function dismiss(messageId: string): void {
    invitations.set(messageId, null)
  }

  function lookUpDefaultCalendar(): Promise<string | null> {
    if (!calendarLookup) {
      calendarLookup = mailApi
        .getCalendars(options.mailboxId.value)
        .then((answer) => {
          const calendars = answer.calendars ?? []
          const chosen = calendars.find((calendar) => calendar.isDefault) ?? calendars[0]
          defaultCalendarId.value = chosen?.id ?? null
          return defaultCalendarId.value
        })
        .catch(() => {
          // Looked up once: without a calendar the card says so when asked to add.
          return null
        })
    }
    return calendarLookup
  }

  async function addToCalendar(messageId: string, silent = false): Promise<void> {
    const invitation = invitations.get(messageId)
    if (!invitation || addingInFlight.has(messageId)) return
    const calendarId = await lookUpDefaultCalendar()
    if (!calendarId) {
      if (!silent) toasts.error('Add to calendar', 'No calendar available on this mailbox')
      return
    }
    addingInFlight.add(messageId)
    try {
      await mailApi.createCalendarEvent(
        options.mailboxId.value,
        calendarId,
        calendarEventRequest(invitation, deviceTimeZone(), new Date()),
      )
      added.add(messageId)
      if (!silent) toasts.success('Added to calendar', invitation.summary || undefined)
    } catch (error) {
      if (!silent) toasts.error('Add failed', errorText(error) || 'Could not add to calendar')
    } finally {
      addingInFlight.delete(messageId)
    }
  }

  async function respond(messageId: string, answer: RsvpAnswer): Promise<void> {
    const invitation = invitations.get(messageId)
    if (!invitation || rsvpInFlight.has(messageId)) return
    const organizer = invitation.organizer?.email
    if (!organizer) {
      toasts.error('RSVP', 'This invite has no organizer to reply to.')
      return
    }
    rsvpInFlight.add(messageId)
    try {
      await mailApi.sendCalendarRsvp(options.mailboxId.value, rsvpRequest(invitation, answer, new Date()))
      results.set(messageId, options.resultText(answer, organizer))
      toasts.success(`${ANSWER_WORDS[answer]} sent`, organizer)
      if (answer !== 'DECLINED' && !added.has(messageId)) await addToCalendar(messageId, true)
    } catch (error) {
      toasts.error('RSVP failed', errorText(error) || 'Could not send reply')
    } finally {
      rsvpInFlight.delete(messageId)
    }
  }

  return { invitations, rsvpInFlight, addingInFlight, added, results, dismiss, respond, addToCalendar }
}
