/**
 * Local-storage keys of the stored session. The transport reads the bearer
 * token from "auth_token"; the route guard treats "webmail_token" as the sign
 * that a session exists.
 */
export const ACCOUNTS_KEY = 'webmail_accounts'
export const ACTIVE_EMAIL_KEY = 'webmail_active_email'
export const SESSION_TOKEN_KEY = 'webmail_token'
export const SESSION_USER_KEY = 'webmail_user'
export const AUTH_TOKEN_KEY = 'auth_token'

/** Device preference of the account tree: address → expanded. */
export const TREE_EXPANDED_KEY = 'quorvel.nativeTree.expanded'

export const SIGN_IN_PATH = '/webmail/login'
export const MAIL_PATH = '/webmail'
export const ADD_ACCOUNT_PATH = '/webmail/login?add=1'
