/** How a confidential message is protected; held by its compose window only. */
export interface ConfidentialOptions {
  expiryDays: number
  passcodeEnabled: boolean
  passcode: string
}

export function defaultConfidentialOptions(): ConfidentialOptions {
  return { expiryDays: 7, passcodeEnabled: false, passcode: '' }
}
