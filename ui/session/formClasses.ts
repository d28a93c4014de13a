/** Shared looks of the sign-in page's forms, so both forms read as one page. */
export const labelClass = 'mb-1.5 block text-sm font-medium text-slate-700 dark:text-slate-300'

export const inputClass =
  'block w-full rounded-lg border border-gray-300 bg-white px-3 py-2.5 text-sm text-slate-900 shadow-sm ' +
  'placeholder:text-gray-400 focus:border-blue-500 focus:ring-2 focus:ring-blue-500/30 focus:outline-none ' +
  'disabled:opacity-60 dark:border-slate-700 dark:bg-slate-800 dark:text-slate-100 ' +
  'dark:placeholder:text-slate-500 dark:focus:border-blue-400 dark:focus:ring-blue-400/30'

export const primaryButtonClass =
  'flex w-full items-center justify-center gap-2 rounded-lg bg-blue-600 px-4 py-2.5 text-sm font-semibold ' +
  'text-white shadow-sm transition-colors hover:bg-blue-700 disabled:cursor-not-allowed disabled:opacity-50 ' +
  'dark:bg-blue-500 dark:hover:bg-blue-600'

export const errorClass =
  'rounded-lg border border-red-200 bg-red-50 px-3 py-2.5 text-sm text-red-700 ' +
  'dark:border-red-900/60 dark:bg-red-950/40 dark:text-red-300'

export const noticeClass =
  'rounded-lg border border-blue-100 bg-blue-50 px-3 py-2.5 text-sm leading-relaxed text-slate-700 ' +
  'dark:border-blue-900/50 dark:bg-blue-950/40 dark:text-slate-300'
