#include "store/message_store.hpp"

#include <nlohmann/json.hpp>
#include <unordered_set>

#include "common/text.hpp"

namespace quorvel::service::store {

namespace {

const std::string kRowColumns =
    "m.id, m.uid, m.folder, m.message_id, m.thread_id, m.in_reply_to, m.subject, m.from_addr, "
    "m.from_name, m.to_json, m.cc_json, m.sent_at, m.received_at, m.size, m.preview, "
    "m.attachment_count, m.seen, m.flagged, m.answered, m.draft, m.star_variant, m.trashed_at, "
    "m.snooze_until, "
    "(SELECT group_concat(l.slug, char(31)) FROM message_labels l WHERE l.message_id = m.id)";

const std::string kOrder = " ORDER BY m.received_at DESC, m.id DESC";

mime::AddressList addressesFromText(const std::string& jsonText) {
  auto parsed = nlohmann::json::parse(jsonText, nullptr, false);
  return mime::addressesFromJson(parsed);
}

MessageRow readRow(const Statement& s) {
  MessageRow row;
  row.rowId = s.int64At(0);
  row.uid = s.textAt(1);
  row.folder = s.textAt(2);
  row.messageId = s.textAt(3);
  row.threadId = s.textAt(4);
  row.inReplyTo = s.textAt(5);
  row.subject = s.textAt(6);
  row.fromAddr = s.textAt(7);
  row.fromName = s.textAt(8);
  row.to = addressesFromText(s.textAt(9));
  row.cc = addressesFromText(s.textAt(10));
  row.sentAt = s.optInt64At(11);
  row.receivedAt = s.int64At(12);
  row.size = s.int64At(13);
  row.preview = s.textAt(14);
  row.attachmentCount = static_cast<int>(s.int64At(15));
  row.flags = {s.boolAt(16), s.boolAt(17), s.boolAt(18), s.boolAt(19)};
  row.starVariant = s.optTextAt(20);
  row.trashedAt = s.optInt64At(21);
  row.snoozeUntil = s.optInt64At(22);
  if (auto labels = s.optTextAt(23)) {
    for (auto& slug : text::split(*labels, '\x1f')) {
      if (!slug.empty()) row.labels.push_back(std::move(slug));
    }
  }
  return row;
}

// Marks the messages whose conversation has a draft in Drafts. One query for
// the mailbox's draft conversations instead of one per listed message.
void markDrafts(Connection& db, const std::string& mailboxId, std::vector<MessageRow>& rows) {
  auto statement = db.prepare(
      "SELECT thread_id FROM messages WHERE mailbox_id = ? AND folder = 'Drafts' AND draft = 1");
  statement.bind(mailboxId);
  std::unordered_set<std::string> threads;
  while (statement.step()) threads.insert(statement.textAt(0));
  if (threads.empty()) return;
  for (auto& row : rows) row.hasDraft = !row.flags.draft && threads.count(row.threadId) > 0;
}

std::vector<MessageRow> readAll(Connection& db, const std::string& mailboxId,
                                Statement& statement) {
  std::vector<MessageRow> rows;
  while (statement.step()) rows.push_back(readRow(statement));
  markDrafts(db, mailboxId, rows);
  return rows;
}

// Condition after the mailbox condition, with its parameters appended to `params`.
std::string scopeCondition(const MessageScope& scope, std::vector<SqlValue>& params) {
  switch (scope.kind) {
    case MessageScope::Kind::Folder:
      params.emplace_back(scope.folder);
      return " AND m.folder = ?";
    case MessageScope::Kind::Starred:
      return " AND m.flagged = 1 AND m.folder NOT IN ('Trash', 'Junk')";
    case MessageScope::Kind::Important:
      return " AND m.folder NOT IN ('Trash', 'Junk')"
             " AND m.id IN (SELECT message_id FROM message_labels WHERE slug = 'important')";
    case MessageScope::Kind::Everywhere:
      return "";
  }
  return "";
}

std::vector<MessageKey> readKeys(Statement& statement) {
  std::vector<MessageKey> keys;
  while (statement.step()) keys.push_back({statement.textAt(0), statement.int64At(1)});
  return keys;
}

}  // namespace

std::int64_t insertMessage(Connection& db, const NewMessage& m) {
  std::string references;
  for (const auto& id : m.references) {
    if (!references.empty()) references += ' ';
    references += id;
  }
  mime::AddressList recipients = m.to;
  recipients.insert(recipients.end(), m.cc.begin(), m.cc.end());
  std::string recipientsText = mime::addressesToText(recipients);
  mime::AddressList everyone = recipients;
  everyone.insert(everyone.end(), m.bcc.begin(), m.bcc.end());
  db.prepare(
        "INSERT INTO messages (mailbox_id, uid, folder, message_id, thread_id, in_reply_to, refs, "
        "subject, from_addr, from_name, to_json, cc_json, bcc_json, recipients_text, sent_at, "
        "received_at, size, preview, attachment_count, seen, flagged, answered, draft, trashed_at, "
        "snooze_until) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
      .bind(m.mailboxId, m.uid, m.folder, m.messageId, m.threadId, m.inReplyTo, references,
            m.subject, m.fromAddr, m.fromName, mime::addressesToJson(m.to).dump(),
            mime::addressesToJson(m.cc).dump(), mime::addressesToJson(m.bcc).dump(), recipientsText,
            m.sentAt, m.receivedAt, m.size, m.preview, m.attachmentCount, m.flags.seen,
            m.flags.flagged, m.flags.answered, m.flags.draft, m.trashedAt, m.snoozeUntil)
      .run();
  std::int64_t rowId = db.lastInsertRowid();
  db.prepare("INSERT INTO message_sources (message_id, raw) VALUES (?, ?)")
      .bind(rowId, Blob{m.raw.data(), m.raw.size()})
      .run();
  for (const auto& slug : m.labels) addLabel(db, rowId, slug);
  std::string sender = m.fromName.empty() ? m.fromAddr : m.fromName + " " + m.fromAddr;
  db.prepare(
        "INSERT INTO message_text (rowid, subject, sender, recipients, body) VALUES (?,?,?,?,?)")
      .bind(rowId, m.subject, sender, mime::addressesToText(everyone), m.searchBody)
      .run();
  return rowId;
}

std::optional<MessageRow> findMessage(Connection& db, const std::string& mailboxId,
                                      const std::string& uid) {
  auto statement =
      db.prepare("SELECT " + kRowColumns + " FROM messages m WHERE m.mailbox_id = ? AND m.uid = ?");
  statement.bind(mailboxId, uid);
  if (!statement.step()) return std::nullopt;
  return readRow(statement);
}

std::optional<MessageRow> findByRowId(Connection& db, std::int64_t rowId) {
  auto statement = db.prepare("SELECT " + kRowColumns + " FROM messages m WHERE m.id = ?");
  statement.bind(rowId);
  if (!statement.step()) return std::nullopt;
  return readRow(statement);
}

std::optional<MessageRow> findByMessageId(Connection& db, const std::string& mailboxId,
                                          const std::string& messageId) {
  auto statement = db.prepare("SELECT " + kRowColumns +
                              " FROM messages m WHERE m.mailbox_id = ? AND m.message_id = ?" +
                              kOrder + " LIMIT 1");
  statement.bind(mailboxId, messageId);
  if (!statement.step()) return std::nullopt;
  return readRow(statement);
}

std::optional<std::string> threadOfAny(Connection& db, const std::string& mailboxId,
                                       const std::vector<std::string>& messageIds) {
  for (const auto& id : messageIds) {
    auto statement = db.prepare(
        "SELECT thread_id FROM messages WHERE mailbox_id = ? AND message_id = ? AND thread_id <> "
        "'' "
        "LIMIT 1");
    statement.bind(mailboxId, id);
    if (statement.step()) return statement.textAt(0);
  }
  return std::nullopt;
}

std::vector<MessageRow> listMessages(Connection& db, const std::string& mailboxId,
                                     const MessageScope& scope, std::int64_t limit,
                                     std::int64_t offset) {
  std::vector<SqlValue> params{mailboxId};
  std::string condition = scopeCondition(scope, params);
  params.emplace_back(limit);
  params.emplace_back(offset);
  auto statement = db.prepare("SELECT " + kRowColumns + " FROM messages m WHERE m.mailbox_id = ?" +
                              condition + kOrder + " LIMIT ? OFFSET ?");
  statement.bindAll(params);
  return readAll(db, mailboxId, statement);
}

std::int64_t countMessages(Connection& db, const std::string& mailboxId,
                           const MessageScope& scope) {
  std::vector<SqlValue> params{mailboxId};
  std::string condition = scopeCondition(scope, params);
  auto statement = db.prepare("SELECT COUNT(*) FROM messages m WHERE m.mailbox_id = ?" + condition);
  statement.bindAll(params);
  statement.step();
  return statement.int64At(0);
}

std::vector<MessageRow> threadMessages(Connection& db, const std::string& mailboxId,
                                       const std::string& threadId) {
  auto statement = db.prepare("SELECT " + kRowColumns +
                              " FROM messages m WHERE m.mailbox_id = ? AND m.thread_id = ? "
                              "ORDER BY m.received_at ASC, m.id ASC");
  statement.bind(mailboxId, threadId);
  return readAll(db, mailboxId, statement);
}

bool threadHasLabel(Connection& db, const std::string& mailboxId, const std::string& threadId,
                    const std::string& slug) {
  auto statement = db.prepare(
      "SELECT 1 FROM messages m JOIN message_labels l ON l.message_id = m.id "
      "WHERE m.mailbox_id = ? AND m.thread_id = ? AND l.slug = ? LIMIT 1");
  statement.bind(mailboxId, threadId, slug);
  return statement.step();
}

std::vector<MessageRow> queryMessages(Connection& db, const std::string& mailboxId,
                                      const std::string& where, const std::vector<SqlValue>& params,
                                      std::int64_t limit, std::int64_t offset,
                                      bool fromCandidates) {
  // The unary + keeps SQLite from choosing the mailbox index to drive the query.
  std::string mailboxCondition = fromCandidates ? "+m.mailbox_id = ?" : "m.mailbox_id = ?";
  auto statement =
      db.prepareTransient("SELECT " + kRowColumns + " FROM messages m WHERE " + mailboxCondition +
                          " AND (" + where + ")" + kOrder + " LIMIT ? OFFSET ?");
  statement.bind(mailboxId);
  statement.bindAll(params, 2);
  int next = 2 + static_cast<int>(params.size());
  statement.bindAll({limit, offset}, next);
  return readAll(db, mailboxId, statement);
}

std::int64_t countTextMatches(Connection& db, const std::string& expression, std::int64_t cap) {
  auto statement = db.prepare(
      "SELECT COUNT(*) FROM (SELECT 1 FROM message_text WHERE message_text MATCH ? LIMIT ?)");
  statement.bind(expression, cap);
  statement.step();
  return statement.int64At(0);
}

std::int64_t countQuery(Connection& db, const std::string& mailboxId, const std::string& where,
                        const std::vector<SqlValue>& params) {
  auto statement = db.prepareTransient(
      "SELECT COUNT(*) FROM messages m WHERE m.mailbox_id = ? AND (" + where + ")");
  statement.bind(mailboxId);
  statement.bindAll(params, 2);
  statement.step();
  return statement.int64At(0);
}

std::string loadRaw(Connection& db, std::int64_t rowId) {
  auto statement = db.prepare("SELECT raw FROM message_sources WHERE message_id = ?");
  statement.bind(rowId);
  if (!statement.step()) return {};
  return statement.blobAt(0);
}

void updateFlags(Connection& db, std::int64_t rowId, const MessageFlags& flags) {
  db.prepare("UPDATE messages SET seen = ?, flagged = ?, answered = ?, draft = ? WHERE id = ?")
      .bind(flags.seen, flags.flagged, flags.answered, flags.draft, rowId)
      .run();
}

void updateStarVariant(Connection& db, std::int64_t rowId,
                       const std::optional<std::string>& variant) {
  db.prepare("UPDATE messages SET star_variant = ? WHERE id = ?").bind(variant, rowId).run();
}

void updatePlacement(Connection& db, std::int64_t rowId, const std::string& folder,
                     std::optional<std::int64_t> trashedAt,
                     std::optional<std::int64_t> snoozeUntil) {
  db.prepare("UPDATE messages SET folder = ?, trashed_at = ?, snooze_until = ? WHERE id = ?")
      .bind(folder, trashedAt, snoozeUntil, rowId)
      .run();
}

void deleteMessage(Connection& db, std::int64_t rowId) {
  db.prepare("DELETE FROM messages WHERE id = ?").bind(rowId).run();
}

bool addLabel(Connection& db, std::int64_t rowId, const std::string& slug) {
  db.prepare("INSERT OR IGNORE INTO message_labels (message_id, slug) VALUES (?, ?)")
      .bind(rowId, slug)
      .run();
  return db.changes() > 0;
}

bool removeLabel(Connection& db, std::int64_t rowId, const std::string& slug) {
  db.prepare("DELETE FROM message_labels WHERE message_id = ? AND slug = ?")
      .bind(rowId, slug)
      .run();
  return db.changes() > 0;
}

std::vector<std::int64_t> messagesWithLabel(Connection& db, const std::string& mailboxId,
                                            const std::string& slug) {
  auto statement = db.prepare(
      "SELECT l.message_id FROM message_labels l JOIN messages m ON m.id = l.message_id "
      "WHERE l.slug = ? AND m.mailbox_id = ?");
  statement.bind(slug, mailboxId);
  std::vector<std::int64_t> ids;
  while (statement.step()) ids.push_back(statement.int64At(0));
  return ids;
}

void renameLabelOnMessages(Connection& db, const std::string& mailboxId, const std::string& from,
                           const std::string& to) {
  db.prepare(
        "UPDATE OR REPLACE message_labels SET slug = ? WHERE slug = ? AND message_id IN "
        "(SELECT id FROM messages WHERE mailbox_id = ?)")
      .bind(to, from, mailboxId)
      .run();
}

std::int64_t unreadWithLabel(Connection& db, const std::string& mailboxId,
                             const std::string& slug) {
  auto statement = db.prepare(
      "SELECT COUNT(*) FROM message_labels l JOIN messages m ON m.id = l.message_id "
      "WHERE l.slug = ? AND m.mailbox_id = ? AND m.seen = 0 AND m.folder NOT IN ('Trash', 'Junk')");
  statement.bind(slug, mailboxId);
  statement.step();
  return statement.int64At(0);
}

std::vector<FolderCount> folderCounts(Connection& db, const std::string& mailboxId) {
  auto statement = db.prepare(
      "SELECT folder, COUNT(*), SUM(seen = 0) FROM messages WHERE mailbox_id = ? GROUP BY folder");
  statement.bind(mailboxId);
  std::vector<FolderCount> counts;
  while (statement.step()) {
    counts.push_back({statement.textAt(0), statement.int64At(1), statement.int64At(2)});
  }
  return counts;
}

std::int64_t storedBytes(Connection& db, const std::string& mailboxId) {
  auto statement = db.prepare("SELECT COALESCE(SUM(size), 0) FROM messages WHERE mailbox_id = ?");
  statement.bind(mailboxId);
  statement.step();
  return statement.int64At(0);
}

std::vector<MessageKey> snoozedDue(Connection& db, std::int64_t now) {
  auto statement = db.prepare(
      "SELECT mailbox_id, id FROM messages WHERE snooze_until IS NOT NULL AND snooze_until <= ? "
      "ORDER BY snooze_until");
  statement.bind(now);
  return readKeys(statement);
}

std::vector<MessageKey> trashedBefore(Connection& db, std::int64_t cutoff) {
  auto statement = db.prepare(
      "SELECT mailbox_id, id FROM messages WHERE trashed_at IS NOT NULL AND trashed_at < ? AND "
      "folder = 'Trash'");
  statement.bind(cutoff);
  return readKeys(statement);
}

std::vector<MessageKey> messagesInFolder(Connection& db, const std::string& mailboxId,
                                         const std::string& folder) {
  auto statement =
      db.prepare("SELECT mailbox_id, id FROM messages WHERE mailbox_id = ? AND folder = ?");
  statement.bind(mailboxId, folder);
  return readKeys(statement);
}

}  // namespace quorvel::service::store
