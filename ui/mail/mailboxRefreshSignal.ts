/**
 * The application-wide signal that mail changed on the service. Views that
 * changed mail (sending, the calendar, moves into other folders) trigger it;
 * the mail view reloads when it changes.
 */
import { readonly, ref } from 'vue'

const counter = ref(0)

export function triggerMailboxRefresh(): void {
  counter.value += 1
}

export function useMailboxRefreshSignal() {
  return { counter: readonly(counter), trigger: triggerMailboxRefresh }
}
