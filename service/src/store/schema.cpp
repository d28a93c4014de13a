#include "store/schema.hpp"

#include <string>

namespace quorvel::service::store {

namespace {

// Each entry moves the schema one version forward. Never edit a released entry;
// append a new one.
const char* const kMigrations[] = {
    R"sql(
CREATE TABLE mailboxes (
  id TEXT PRIMARY KEY,
  address TEXT NOT NULL UNIQUE COLLATE NOCASE,
  display_name TEXT NOT NULL DEFAULT '',
  domain TEXT NOT NULL,
  domain_id TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  signature TEXT NOT NULL DEFAULT '',
  signature_mode TEXT NOT NULL DEFAULT 'manual',
  plan_name TEXT NOT NULL DEFAULT 'Local',
  quota_bytes INTEGER NOT NULL,
  emails_per_day INTEGER,
  settings_json TEXT NOT NULL DEFAULT '{}',
  tokens_valid_after INTEGER NOT NULL DEFAULT 0,
  changes_floor INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);

CREATE TABLE folders (
  mailbox_id TEXT NOT NULL REFERENCES mailboxes(id) ON DELETE CASCADE,
  path TEXT NOT NULL COLLATE NOCASE,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (mailbox_id, path)
) WITHOUT ROWID;

CREATE TABLE messages (
  id INTEGER PRIMARY KEY,
  mailbox_id TEXT NOT NULL REFERENCES mailboxes(id) ON DELETE CASCADE,
  uid TEXT NOT NULL,
  folder TEXT NOT NULL,
  message_id TEXT NOT NULL DEFAULT '',
  thread_id TEXT NOT NULL DEFAULT '',
  in_reply_to TEXT NOT NULL DEFAULT '',
  refs TEXT NOT NULL DEFAULT '',
  subject TEXT NOT NULL DEFAULT '',
  from_addr TEXT NOT NULL DEFAULT '',
  from_name TEXT NOT NULL DEFAULT '',
  to_json TEXT NOT NULL DEFAULT '[]',
  cc_json TEXT NOT NULL DEFAULT '[]',
  bcc_json TEXT NOT NULL DEFAULT '[]',
  recipients_text TEXT NOT NULL DEFAULT '',
  sent_at INTEGER,
  received_at INTEGER NOT NULL,
  size INTEGER NOT NULL,
  preview TEXT NOT NULL DEFAULT '',
  attachment_count INTEGER NOT NULL DEFAULT 0,
  seen INTEGER NOT NULL DEFAULT 0,
  flagged INTEGER NOT NULL DEFAULT 0,
  answered INTEGER NOT NULL DEFAULT 0,
  draft INTEGER NOT NULL DEFAULT 0,
  star_variant TEXT,
  trashed_at INTEGER,
  snooze_until INTEGER,
  UNIQUE (mailbox_id, uid)
);
CREATE INDEX messages_by_folder ON messages(mailbox_id, folder, received_at DESC, id DESC);
CREATE INDEX messages_folder_counts ON messages(mailbox_id, folder, seen);
CREATE INDEX messages_by_date ON messages(mailbox_id, received_at DESC, id DESC);
CREATE INDEX messages_by_thread ON messages(mailbox_id, thread_id);
CREATE INDEX messages_by_message_id ON messages(mailbox_id, message_id);
CREATE INDEX messages_starred ON messages(mailbox_id, received_at DESC) WHERE flagged = 1;
CREATE INDEX messages_snoozed ON messages(snooze_until) WHERE snooze_until IS NOT NULL;
CREATE INDEX messages_trashed ON messages(trashed_at) WHERE trashed_at IS NOT NULL;

CREATE TABLE message_sources (
  message_id INTEGER PRIMARY KEY REFERENCES messages(id) ON DELETE CASCADE,
  raw BLOB NOT NULL
);

CREATE TABLE message_labels (
  message_id INTEGER NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  slug TEXT NOT NULL,
  PRIMARY KEY (message_id, slug)
) WITHOUT ROWID;
CREATE INDEX message_labels_by_slug ON message_labels(slug, message_id);

-- Searchable text of each message; rowid = messages.id.
CREATE VIRTUAL TABLE message_text USING fts5(
  subject, sender, recipients, body,
  tokenize = 'unicode61 remove_diacritics 2'
);
CREATE TRIGGER message_text_cleanup AFTER DELETE ON messages BEGIN
  DELETE FROM message_text WHERE rowid = old.id;
END;

CREATE TABLE labels (
  id TEXT PRIMARY KEY,
  mailbox_id TEXT NOT NULL REFERENCES mailboxes(id) ON DELETE CASCADE,
  slug TEXT NOT NULL,
  display_name TEXT NOT NULL,
  color_json TEXT NOT NULL,
  parent_slug TEXT,
  visibility TEXT NOT NULL DEFAULT 'show',
  show_in_message_list INTEGER NOT NULL DEFAULT 1,
  show_in_imap INTEGER NOT NULL DEFAULT 1,
  sort_order INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  UNIQUE (mailbox_id, slug)
);

CREATE TABLE identities (
  id TEXT PRIMARY KEY,
  mailbox_id TEXT NOT NULL REFERENCES mailboxes(id) ON DELETE CASCADE,
  email TEXT NOT NULL,
  name TEXT NOT NULL DEFAULT '',
  reply_to TEXT NOT NULL DEFAULT '',
  signature TEXT NOT NULL DEFAULT '',
  is_primary INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX identities_by_mailbox ON identities(mailbox_id, created_at);

CREATE TABLE templates (
  id TEXT PRIMARY KEY,
  mailbox_id TEXT NOT NULL REFERENCES mailboxes(id) ON DELETE CASCADE,
  name TEXT NOT NULL DEFAULT '',
  subject TEXT NOT NULL DEFAULT '',
  html TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX templates_by_mailbox ON templates(mailbox_id, created_at);

CREATE TABLE blobs (
  id TEXT PRIMARY KEY,
  mailbox_id TEXT NOT NULL REFERENCES mailboxes(id) ON DELETE CASCADE,
  filename TEXT NOT NULL,
  content_type TEXT NOT NULL,
  size INTEGER NOT NULL,
  data BLOB NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX blobs_by_age ON blobs(created_at);

CREATE TABLE submissions (
  id TEXT PRIMARY KEY,
  mailbox_id TEXT NOT NULL REFERENCES mailboxes(id) ON DELETE CASCADE,
  email_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  status TEXT NOT NULL,
  raw BLOB NOT NULL,
  mail_from TEXT NOT NULL,
  rcpt_json TEXT NOT NULL,
  to_json TEXT NOT NULL DEFAULT '[]',
  subject TEXT NOT NULL DEFAULT '',
  preview TEXT NOT NULL DEFAULT '',
  draft_json TEXT NOT NULL DEFAULT '{}',
  send_at INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  finished_at INTEGER
);
CREATE INDEX submissions_due ON submissions(status, send_at);
CREATE INDEX submissions_by_mailbox ON submissions(mailbox_id, status, send_at);
CREATE UNIQUE INDEX submissions_by_email ON submissions(mailbox_id, email_id);

-- The change feed: one row per change of a message, in order.
CREATE TABLE changes (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  mailbox_id TEXT NOT NULL REFERENCES mailboxes(id) ON DELETE CASCADE,
  uid TEXT NOT NULL,
  kind TEXT NOT NULL,
  at INTEGER NOT NULL
);
CREATE INDEX changes_by_mailbox ON changes(mailbox_id, seq);
)sql",
    R"sql(
CREATE TABLE delegations (
  id TEXT PRIMARY KEY,
  mailbox_id TEXT NOT NULL REFERENCES mailboxes(id) ON DELETE CASCADE,
  delegate_email TEXT NOT NULL COLLATE NOCASE,
  delegate_mailbox_id TEXT NOT NULL REFERENCES mailboxes(id) ON DELETE CASCADE,
  can_read INTEGER NOT NULL,
  can_send INTEGER NOT NULL,
  can_delete INTEGER NOT NULL,
  can_manage_labels INTEGER NOT NULL,
  status TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX delegations_by_owner ON delegations(mailbox_id, status);
CREATE INDEX delegations_by_delegate ON delegations(delegate_mailbox_id, status);

CREATE TABLE blocked_senders (
  id TEXT PRIMARY KEY,
  mailbox_id TEXT NOT NULL REFERENCES mailboxes(id) ON DELETE CASCADE,
  block_type TEXT NOT NULL,
  value TEXT NOT NULL COLLATE NOCASE,
  created_at INTEGER NOT NULL,
  UNIQUE (mailbox_id, block_type, value)
);

CREATE TABLE remote_accounts (
  id TEXT PRIMARY KEY,
  mailbox_id TEXT NOT NULL REFERENCES mailboxes(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  email TEXT NOT NULL,
  host TEXT NOT NULL,
  port INTEGER NOT NULL,
  protocol TEXT NOT NULL,
  security TEXT NOT NULL,
  username TEXT NOT NULL,
  password_sealed BLOB NOT NULL,
  leave_on_server INTEGER NOT NULL,
  enabled INTEGER NOT NULL,
  last_poll_at INTEGER,
  last_error TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX remote_accounts_by_mailbox ON remote_accounts(mailbox_id, created_at);

CREATE TABLE calendars (
  id TEXT PRIMARY KEY,
  mailbox_id TEXT NOT NULL REFERENCES mailboxes(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  color TEXT,
  is_default INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX calendars_by_mailbox ON calendars(mailbox_id, created_at);

CREATE TABLE calendar_events (
  id TEXT PRIMARY KEY,
  calendar_id TEXT NOT NULL REFERENCES calendars(id) ON DELETE CASCADE,
  uid TEXT NOT NULL,
  title TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  start TEXT NOT NULL,
  start_utc INTEGER NOT NULL,
  end_utc INTEGER NOT NULL,
  duration_minutes INTEGER NOT NULL,
  is_all_day INTEGER NOT NULL DEFAULT 0,
  time_zone TEXT,
  location TEXT NOT NULL DEFAULT '',
  participants_json TEXT NOT NULL DEFAULT '[]',
  organizer_email TEXT NOT NULL DEFAULT '',
  sequence INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX calendar_events_by_range ON calendar_events(calendar_id, start_utc);
)sql",
    R"sql(
CREATE TABLE IF NOT EXISTS contacts (
  id TEXT PRIMARY KEY,
  mailbox_id TEXT NOT NULL REFERENCES mailboxes(id) ON DELETE CASCADE,
  first_name TEXT NOT NULL DEFAULT '',
  last_name TEXT NOT NULL DEFAULT '',
  name TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  company TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS contacts_by_mailbox ON contacts(mailbox_id, created_at);
)sql",
    // The addresses a mailbox has exchanged mail with, kept up to date as mail
    // is stored, so that address suggestions look them up instead of scanning
    // every message. Received mail outside Sent, Drafts, Junk and Trash gives
    // its sender, sent mail every recipient; each address keeps the name of
    // its most recent message that names it.
    R"sql(
CREATE TABLE correspondents (
  mailbox_id TEXT NOT NULL REFERENCES mailboxes(id) ON DELETE CASCADE,
  address TEXT NOT NULL,
  name TEXT NOT NULL DEFAULT '',
  last_seen INTEGER NOT NULL,
  PRIMARY KEY (mailbox_id, address)
) WITHOUT ROWID;
CREATE INDEX correspondents_recent ON correspondents(mailbox_id, last_seen DESC, address);

CREATE TRIGGER correspondents_from_received AFTER INSERT ON messages
WHEN NEW.folder NOT IN ('Sent', 'Drafts', 'Junk', 'Trash') AND NEW.from_addr <> ''
BEGIN
  INSERT INTO correspondents (mailbox_id, address, name, last_seen)
  VALUES (NEW.mailbox_id, lower(NEW.from_addr), NEW.from_name, NEW.received_at)
  ON CONFLICT (mailbox_id, address) DO UPDATE SET
    name = CASE WHEN excluded.name <> '' AND excluded.last_seen >= last_seen THEN excluded.name ELSE name END,
    last_seen = max(last_seen, excluded.last_seen);
END;

CREATE TRIGGER correspondents_from_moved AFTER UPDATE OF folder ON messages
WHEN NEW.folder NOT IN ('Sent', 'Drafts', 'Junk', 'Trash') AND NEW.from_addr <> ''
BEGIN
  INSERT INTO correspondents (mailbox_id, address, name, last_seen)
  VALUES (NEW.mailbox_id, lower(NEW.from_addr), NEW.from_name, NEW.received_at)
  ON CONFLICT (mailbox_id, address) DO UPDATE SET
    name = CASE WHEN excluded.name <> '' AND excluded.last_seen >= last_seen THEN excluded.name ELSE name END,
    last_seen = max(last_seen, excluded.last_seen);
END;

CREATE TRIGGER correspondents_from_sent AFTER INSERT ON messages
WHEN NEW.folder = 'Sent'
BEGIN
  INSERT INTO correspondents (mailbox_id, address, name, last_seen)
  SELECT NEW.mailbox_id, lower(json_extract(r.value, '$.email')),
         coalesce(json_extract(r.value, '$.name'), ''), NEW.received_at
  FROM (SELECT value FROM json_each(CASE WHEN json_valid(NEW.to_json) THEN NEW.to_json ELSE '[]' END)
        UNION ALL SELECT value FROM json_each(CASE WHEN json_valid(NEW.cc_json) THEN NEW.cc_json ELSE '[]' END)
        UNION ALL SELECT value FROM json_each(CASE WHEN json_valid(NEW.bcc_json) THEN NEW.bcc_json ELSE '[]' END)) r
  WHERE json_type(r.value) = 'object' AND coalesce(json_extract(r.value, '$.email'), '') <> ''
  ON CONFLICT (mailbox_id, address) DO UPDATE SET
    name = CASE WHEN excluded.name <> '' AND excluded.last_seen >= last_seen THEN excluded.name ELSE name END,
    last_seen = max(last_seen, excluded.last_seen);
END;

INSERT INTO correspondents (mailbox_id, address, name, last_seen)
SELECT mailbox_id, lower(from_addr), from_name, received_at FROM messages
WHERE folder NOT IN ('Sent', 'Drafts', 'Junk', 'Trash') AND from_addr <> ''
ON CONFLICT (mailbox_id, address) DO UPDATE SET
  name = CASE WHEN excluded.name <> '' AND excluded.last_seen >= last_seen THEN excluded.name ELSE name END,
  last_seen = max(last_seen, excluded.last_seen);

INSERT INTO correspondents (mailbox_id, address, name, last_seen)
SELECT m.mailbox_id, lower(json_extract(r.value, '$.email')), coalesce(json_extract(r.value, '$.name'), ''), m.received_at
FROM messages m,
     json_each(CASE WHEN json_valid(m.to_json) AND json_valid(m.cc_json) AND json_valid(m.bcc_json)
                    THEN json_array(json(m.to_json), json(m.cc_json), json(m.bcc_json)) ELSE '[]' END) lists,
     json_each(lists.value) r
WHERE m.folder = 'Sent' AND json_type(r.value) = 'object' AND coalesce(json_extract(r.value, '$.email'), '') <> ''
ON CONFLICT (mailbox_id, address) DO UPDATE SET
  name = CASE WHEN excluded.name <> '' AND excluded.last_seen >= last_seen THEN excluded.name ELSE name END,
  last_seen = max(last_seen, excluded.last_seen);
)sql",
    // Mail rules (either record shape, kept as its JSON text) and the one
    // active Sieve script of each mailbox that the rules are written into.
    R"sql(
CREATE TABLE IF NOT EXISTS mail_filters (
  id TEXT PRIMARY KEY,
  mailbox_id TEXT NOT NULL,
  record TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  position INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS mail_filters_by_mailbox ON mail_filters(mailbox_id, position);
CREATE TABLE IF NOT EXISTS sieve_scripts (
  mailbox_id TEXT PRIMARY KEY,
  content TEXT NOT NULL,
  updated_at INTEGER NOT NULL
);
)sql",
    R"sql(
ALTER TABLE contacts ADD COLUMN sort_key TEXT;
CREATE INDEX contacts_by_sort_key ON contacts(mailbox_id, sort_key);
CREATE TABLE contact_words (
  contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE CASCADE,
  mailbox_id TEXT NOT NULL,
  word TEXT NOT NULL,
  sort_key TEXT NOT NULL,
  has_address INTEGER NOT NULL
);
CREATE INDEX contact_words_by_word
  ON contact_words(mailbox_id, word, has_address, sort_key, contact_id);
CREATE INDEX contact_words_by_contact ON contact_words(contact_id, word);
CREATE TABLE demo_seeds (
  mailbox_id TEXT NOT NULL REFERENCES mailboxes(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  PRIMARY KEY (mailbox_id, kind)
);
)sql",
};

int currentVersion(Connection& connection) {
  auto statement = connection.prepare("PRAGMA user_version");
  statement.step();
  return static_cast<int>(statement.int64At(0));
}

}  // namespace

void migrate(Connection& connection) {
  const int target = static_cast<int>(std::size(kMigrations));
  int version = currentVersion(connection);
  if (version > target) {
    throw StoreError("The database was written by a newer version of this service", 0);
  }
  while (version < target) {
    connection.exec("BEGIN IMMEDIATE");
    try {
      connection.exec(kMigrations[version]);
      ++version;
      connection.exec(("PRAGMA user_version = " + std::to_string(version)).c_str());
      connection.exec("COMMIT");
    } catch (...) {
      connection.exec("ROLLBACK");
      throw;
    }
  }
}

}  // namespace quorvel::service::store
