/**
 * The part of a mailbox's search index held in memory while the page lives:
 * every message's index record without its body words, and for stored bodies
 * an inverted list from each body word to the messages holding it. Keeping
 * body text out of memory is what lets a large copy fit in a few megabytes.
 *
 * Records are numbered; a record whose body changes gets a new number and
 * the old one is left dead in the word lists until the lists are compacted.
 */
import type { IndexedDocument } from './searchEvaluator'
import type { SearchDocument } from './searchDocument'

export class SearchIndexMemory {
  private entries: Array<IndexedDocument | undefined> = []
  private readonly ordinals = new Map<string, number>()
  private readonly words = new Map<string, number[]>()
  private dead = 0
  private sorted: IndexedDocument[] | null = null

  get size(): number {
    return this.ordinals.size
  }

  has(id: string): boolean {
    return this.ordinals.has(id)
  }

  /** Adds or replaces a record. `bodyChanged` false keeps the word lists of a record that already has its body. */
  put(document: SearchDocument, bodyChanged = true): void {
    const known = this.ordinals.get(document.id)
    const present = known === undefined ? undefined : this.entries[known]
    if (present && !bodyChanged && present.document.hasBody === document.hasBody) {
      present.document = document.hasBody ? { ...document, body: '' } : document
      this.sorted = null
      return
    }
    this.remove(document.id)
    const ordinal = this.entries.length
    if (document.hasBody) {
      for (const word of new Set(document.body.split(' '))) {
        if (!word) continue
        const list = this.words.get(word)
        if (list) list.push(ordinal)
        else this.words.set(word, [ordinal])
      }
    }
    this.entries.push({ ordinal, document: document.hasBody ? { ...document, body: '' } : document })
    this.ordinals.set(document.id, ordinal)
    this.sorted = null
  }

  remove(id: string): void {
    const ordinal = this.ordinals.get(id)
    if (ordinal === undefined) return
    this.entries[ordinal] = undefined
    this.ordinals.delete(id)
    this.dead += 1
    this.sorted = null
    if (this.dead > 1000 && this.dead > this.ordinals.size) this.compact()
  }

  clear(): void {
    this.entries = []
    this.ordinals.clear()
    this.words.clear()
    this.dead = 0
    this.sorted = null
  }

  /** Records newest first (ties by identifier, descending), sorted once per change. */
  newestFirst(): readonly IndexedDocument[] {
    if (!this.sorted) {
      this.sorted = this.entries
        .filter((entry): entry is IndexedDocument => entry !== undefined)
        .sort((a, b) => b.document.receivedAt - a.document.receivedAt || (a.document.id < b.document.id ? 1 : a.document.id > b.document.id ? -1 : 0))
    }
    return this.sorted
  }

  bodyWordOrdinals(word: string, prefix: boolean): ReadonlySet<number> {
    const found = new Set<number>()
    const take = (list: readonly number[] | undefined) => {
      if (list) for (const ordinal of list) if (this.entries[ordinal]) found.add(ordinal)
    }
    if (!prefix) {
      take(this.words.get(word))
      return found
    }
    for (const [candidate, list] of this.words) if (candidate.startsWith(word)) take(list)
    return found
  }

  /** Renumbers the live records so dead numbers leave the word lists. */
  private compact(): void {
    const renumbered = new Int32Array(this.entries.length).fill(-1)
    const live: IndexedDocument[] = []
    for (const entry of this.entries) {
      if (!entry) continue
      renumbered[entry.ordinal] = live.length
      entry.ordinal = live.length
      live.push(entry)
      this.ordinals.set(entry.document.id, entry.ordinal)
    }
    for (const [word, list] of this.words) {
      const kept: number[] = []
      for (const ordinal of list) if (renumbered[ordinal] >= 0) kept.push(renumbered[ordinal])
      if (kept.length > 0) this.words.set(word, kept)
      else this.words.delete(word)
    }
    this.entries = live
    this.dead = 0
    this.sorted = null
  }
}
