/**
 * The address book tool's rules, apart from its view: how a contact is named
 * and shown, when the form may be saved, how a contact fills the form, and
 * what a save sends. Contacts live on the service; nothing is kept here.
 */
import { mailApi } from '@/api/mailApiService'
import type { Contact, ContactInput } from '@/api/types'

/** What the tool needs of the service client. */
export type ContactsApi = Pick<typeof mailApi, 'getContacts' | 'createContact' | 'updateContact' | 'deleteContact'>

export interface ContactForm {
  firstName: string
  lastName: string
  email: string
  company: string
  phone: string
}

export const NO_NAME = '(no name)'

/** Some text, "@", some text, ".", some text. */
const ADDRESS_SHAPE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/

function textOf(value: unknown): string {
  return typeof value === 'string' ? value : ''
}

export function emptyContactForm(): ContactForm {
  return { firstName: '', lastName: '', email: '', company: '', phone: '' }
}

function fullName(first: unknown, last: unknown): string {
  return `${textOf(first)} ${textOf(last)}`.trim()
}

/** First and last name, else the older full name, else the address, else `noName`. */
export function contactDisplayName(contact: Partial<Contact>, noName = NO_NAME): string {
  return fullName(contact.firstName, contact.lastName) || textOf(contact.name) || textOf(contact.email) || noName
}

/** The line under a row's name: the address, and the company after " · " when there is one. */
export function contactDetail(contact: Partial<Contact>): string {
  const email = textOf(contact.email)
  const company = textOf(contact.company)
  return company ? `${email} · ${company}` : email
}

/** A first or last name with text, and an address of the shape "a@b.c". */
export function isContactFormValid(form: ContactForm): boolean {
  const named = form.firstName.trim() !== '' || form.lastName.trim() !== ''
  return named && ADDRESS_SHAPE.test(form.email.trim())
}

/**
 * A filter over `contacts`: given a text, the contacts whose display name,
 * address or company holds it (case ignored); all when it is empty. The
 * lower-cased texts are made once, so each keystroke only searches them.
 */
export function contactFilter(contacts: readonly Contact[]): (filter: string) => Contact[] {
  // A line break cannot be typed into the filter, so a match never spans two fields.
  const haystacks = contacts.map((contact) =>
    [contactDisplayName(contact), textOf(contact.email), textOf(contact.company)].join('\n').toLowerCase(),
  )
  return (filter) => {
    const needle = filter.toLowerCase()
    if (!needle) return [...contacts]
    return contacts.filter((_, index) => haystacks[index]!.includes(needle))
  }
}

export function filterContacts(contacts: readonly Contact[], filter: string): Contact[] {
  return contactFilter(contacts)(filter)
}

/** The form for editing `contact`; an older record's full name is split into first word and the rest. */
export function formFromContact(contact: Partial<Contact>): ContactForm {
  let firstName = textOf(contact.firstName)
  let lastName = textOf(contact.lastName)
  if (!firstName && !lastName) {
    const words = textOf(contact.name).trim().split(/\s+/).filter(Boolean)
    firstName = words[0] ?? ''
    lastName = words.slice(1).join(' ')
  }
  return {
    firstName,
    lastName,
    email: textOf(contact.email),
    company: textOf(contact.company),
    phone: textOf(contact.phone),
  }
}

/** Every field trimmed, as the service receives it. */
export function contactInput(form: ContactForm): ContactInput {
  return {
    firstName: form.firstName.trim(),
    lastName: form.lastName.trim(),
    email: form.email.trim(),
    company: form.company.trim(),
    phone: form.phone.trim(),
  }
}

/** The text of the save toast: the name, else the address. */
export function savedContactLabel(input: ContactInput): string {
  return fullName(input.firstName, input.lastName) || textOf(input.email)
}

export async function loadContacts(mailboxId: string, api: ContactsApi = mailApi): Promise<Contact[]> {
  const answer = await api.getContacts(mailboxId)
  return Array.isArray(answer?.contacts) ? answer.contacts : []
}

/**
 * Saves the form: an update of `editingId` when there is one, else a new
 * contact. Says which it was.
 */
export async function saveContact(
  mailboxId: string,
  form: ContactForm,
  editingId: string | null,
  api: ContactsApi = mailApi,
): Promise<'created' | 'updated'> {
  const input = contactInput(form)
  if (editingId) {
    await api.updateContact(mailboxId, editingId, input)
    return 'updated'
  }
  await api.createContact(mailboxId, input)
  return 'created'
}

export async function deleteContact(mailboxId: string, contactId: string, api: ContactsApi = mailApi): Promise<void> {
  await api.deleteContact(mailboxId, contactId)
}
