import { describe, expect, it, vi } from 'vitest'
import type { Contact } from '@/api/types'
import {
  contactDetail,
  contactDisplayName,
  emptyContactForm,
  filterContacts,
  formFromContact,
  isContactFormValid,
  saveContact,
  savedContactLabel,
  type ContactForm,
  type ContactsApi,
} from './contactBook'

const form = (fields: Partial<ContactForm>): ContactForm => ({ ...emptyContactForm(), ...fields })

describe('contact names', () => {
  it.each([
    [{ firstName: 'Lena', lastName: 'Schröder', name: 'Old', email: 'l@x.test' }, 'Lena Schröder'],
    [{ firstName: '', lastName: 'Müller' }, 'Müller'],
    [{ name: 'Karl Heinz Bäcker', email: 'k@x.test' }, 'Karl Heinz Bäcker'],
    [{ email: 'only@x.test' }, 'only@x.test'],
    [{ firstName: '  ', lastName: '' }, '(no name)'],
    [{}, '(no name)'],
  ])('%j is shown as %s', (contact, shown) => {
    expect(contactDisplayName(contact)).toBe(shown)
  })

  it('shows the company after the address', () => {
    expect(contactDetail({ email: 'a@b.test', company: 'Brightwave' })).toBe('a@b.test · Brightwave')
    expect(contactDetail({ email: 'a@b.test' })).toBe('a@b.test')
  })
})

describe('the save button rule', () => {
  it.each([
    [{ lastName: 'Müller', email: 'j@m.test' }, true],
    [{ firstName: 'Jo', email: '  j@m.test  ' }, true],
    [{ email: 'j@m.test' }, false],
    [{ firstName: '   ', lastName: ' ', email: 'j@m.test' }, false],
    [{ firstName: 'Jo', email: 'j@localhost' }, false],
    [{ firstName: 'Jo', email: 'j@.test' }, false],
    [{ firstName: 'Jo', email: 'j m@m.test' }, false],
    [{ firstName: 'Jo', email: '' }, false],
  ])('%j → %s', (fields, valid) => {
    expect(isContactFormValid(form(fields))).toBe(valid)
  })
})

describe('editing', () => {
  it.each([
    [{ name: 'Karl  Heinz Bäcker' }, 'Karl', 'Heinz Bäcker'],
    [{ name: 'Cher' }, 'Cher', ''],
    [{ firstName: 'Ann', lastName: '', name: 'Old Full Name' }, 'Ann', ''],
    [{}, '', ''],
  ])('%j fills first name %j and last name %j', (contact, first, last) => {
    const filled = formFromContact(contact)
    expect([filled.firstName, filled.lastName]).toEqual([first, last])
    expect([filled.email, filled.company, filled.phone]).toEqual(['', '', ''])
  })
})

describe('saving', () => {
  const api = (): ContactsApi => ({
    getContacts: vi.fn(),
    createContact: vi.fn().mockResolvedValue({ contact: { _id: 'c1' } }),
    updateContact: vi.fn().mockResolvedValue({ contact: { _id: 'c1' } }),
    deleteContact: vi.fn(),
  })
  const typed = form({ firstName: ' Jo ', lastName: ' Doe', email: ' jo@doe.test ', company: ' ACME ', phone: ' 123 ' })
  const trimmed = { firstName: 'Jo', lastName: 'Doe', email: 'jo@doe.test', company: 'ACME', phone: '123' }

  it.each([
    [null, 'created', 'createContact'],
    ['c1', 'updated', 'updateContact'],
  ] as const)('with editing id %j the contact is %s', async (editing, outcome, called) => {
    const service = api()
    expect(await saveContact('m', typed, editing, service)).toBe(outcome)
    const args = editing ? ['m', editing, trimmed] : ['m', trimmed]
    expect(service[called]).toHaveBeenCalledWith(...args)
    expect(service[called === 'createContact' ? 'updateContact' : 'createContact']).not.toHaveBeenCalled()
  })

  it('names the saved contact, else its address', () => {
    expect(savedContactLabel(trimmed)).toBe('Jo Doe')
    expect(savedContactLabel({ email: 'x@y.test' })).toBe('x@y.test')
  })
})

describe('the filter', () => {
  const book: Contact[] = [
    { _id: '1', firstName: 'Lena', lastName: 'Schröder', email: 'lena@bw.test', company: 'Brightwave' },
    { _id: '2', name: 'Karl Heinz Bäcker', email: 'karl@post.test' },
    { _id: '3', firstName: 'Priya', email: 'priya@north.test', company: 'Northwind' },
  ]
  it.each([
    ['', ['1', '2', '3']],
    ['SCHRÖ', ['1']],
    ['heinz', ['2']],
    ['north.test', ['3']],
    ['wave', ['1']],
    ['zzz', []],
  ])('%j keeps %j', (text, ids) => {
    expect(filterContacts(book, text).map((c) => c._id)).toEqual(ids)
  })
})
