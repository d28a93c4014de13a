/**
 * Short haptic taps for touch gestures. The phone shell offers no haptics
 * service, so the tap is the device's vibration of the matching length.
 */
const VIBRATION_MS = { light: 10, medium: 15 } as const

export function hapticTap(strength: keyof typeof VIBRATION_MS): void {
  try {
    if (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') navigator.vibrate(VIBRATION_MS[strength])
  } catch {
    // No vibration on this device.
  }
}
