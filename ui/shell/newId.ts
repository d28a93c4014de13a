/** Identifier of a toast or a confirmation: the time in milliseconds and a random base-36 suffix. */
export function newId(): string {
  return `${Date.now()}${Math.random().toString(36).slice(2, 10)}`
}
