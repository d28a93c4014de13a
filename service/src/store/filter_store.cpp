#include "store/filter_store.hpp"

namespace quorvel::service::store {

namespace {

constexpr const char* kColumns = "id, mailbox_id, record, created_at, position";

FilterRecord readFilter(const Statement& s) {
  return {s.textAt(0), s.textAt(1), s.textAt(2), s.int64At(3), s.int64At(4)};
}

}  // namespace

std::vector<FilterRecord> listFilters(Connection& db, const std::string& mailboxId) {
  auto statement = db.prepare(std::string("SELECT ") + kColumns +
                              " FROM mail_filters WHERE mailbox_id = ? ORDER BY position, id");
  statement.bind(mailboxId);
  std::vector<FilterRecord> out;
  while (statement.step()) out.push_back(readFilter(statement));
  return out;
}

std::optional<FilterRecord> findFilter(Connection& db, const std::string& id) {
  auto statement =
      db.prepare(std::string("SELECT ") + kColumns + " FROM mail_filters WHERE id = ?");
  statement.bind(id);
  if (!statement.step()) return std::nullopt;
  return readFilter(statement);
}

void appendFilter(Connection& db, FilterRecord filter) {
  auto last = db.prepare("SELECT COALESCE(MAX(position), 0) FROM mail_filters WHERE mailbox_id = ?");
  last.bind(filter.mailboxId);
  last.step();
  filter.position = last.int64At(0) + 1;
  db.prepare(
        "INSERT INTO mail_filters (id, mailbox_id, record, created_at, position) "
        "VALUES (?,?,?,?,?)")
      .bind(filter.id, filter.mailboxId, filter.record, filter.createdAt, filter.position)
      .run();
}

void updateFilterRecord(Connection& db, const std::string& id, const std::string& record) {
  db.prepare("UPDATE mail_filters SET record = ? WHERE id = ?").bind(record, id).run();
}

void deleteFilter(Connection& db, const std::string& id) {
  db.prepare("DELETE FROM mail_filters WHERE id = ?").bind(id).run();
}

std::optional<std::string> findSieveScript(Connection& db, const std::string& mailboxId) {
  auto statement = db.prepare("SELECT content FROM sieve_scripts WHERE mailbox_id = ?");
  statement.bind(mailboxId);
  if (!statement.step()) return std::nullopt;
  return statement.textAt(0);
}

void saveSieveScript(Connection& db, const std::string& mailboxId, const std::string& content,
                     std::int64_t at) {
  db.prepare(
        "INSERT INTO sieve_scripts (mailbox_id, content, updated_at) VALUES (?,?,?) "
        "ON CONFLICT(mailbox_id) DO UPDATE SET content = excluded.content, "
        "updated_at = excluded.updated_at")
      .bind(mailboxId, content, at)
      .run();
}

}  // namespace quorvel::service::store
