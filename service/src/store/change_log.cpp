#include "store/change_log.hpp"

namespace quorvel::service::store {

namespace {

const char* kindName(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::Created:
      return "created";
    case ChangeKind::Destroyed:
      return "destroyed";
    case ChangeKind::Updated:
      break;
  }
  return "updated";
}

ChangeKind kindFromName(const std::string& name) {
  if (name == "created") return ChangeKind::Created;
  if (name == "destroyed") return ChangeKind::Destroyed;
  return ChangeKind::Updated;
}

}  // namespace

void recordChange(Connection& db, const std::string& mailboxId, const std::string& uid,
                  ChangeKind kind, std::int64_t at) {
  db.prepare("INSERT INTO changes (mailbox_id, uid, kind, at) VALUES (?, ?, ?, ?)")
      .bind(mailboxId, uid, kindName(kind), at)
      .run();
}

std::int64_t latestChange(Connection& db, const std::string& mailboxId) {
  auto statement = db.prepare("SELECT COALESCE(MAX(seq), 0) FROM changes WHERE mailbox_id = ?");
  statement.bind(mailboxId);
  statement.step();
  std::int64_t latest = statement.int64At(0);
  return latest > 0 ? latest : changesFloor(db, mailboxId);
}

std::vector<ChangeRow> changesAfter(Connection& db, const std::string& mailboxId, std::int64_t seq,
                                    std::int64_t limit) {
  auto statement = db.prepare(
      "SELECT seq, uid, kind FROM changes WHERE mailbox_id = ? AND seq > ? ORDER BY seq LIMIT ?");
  statement.bind(mailboxId, seq, limit);
  std::vector<ChangeRow> rows;
  while (statement.step()) {
    rows.push_back({statement.int64At(0), statement.textAt(1), kindFromName(statement.textAt(2))});
  }
  return rows;
}

std::int64_t changesFloor(Connection& db, const std::string& mailboxId) {
  auto statement = db.prepare("SELECT changes_floor FROM mailboxes WHERE id = ?");
  statement.bind(mailboxId);
  return statement.step() ? statement.int64At(0) : 0;
}

void pruneChanges(Connection& db, std::int64_t keep) {
  auto mailboxes = db.prepare("SELECT id FROM mailboxes");
  std::vector<std::string> ids;
  while (mailboxes.step()) ids.push_back(mailboxes.textAt(0));
  for (const auto& id : ids) {
    auto cutoff = db.prepare(
        "SELECT seq FROM changes WHERE mailbox_id = ? ORDER BY seq DESC LIMIT 1 OFFSET ?");
    cutoff.bind(id, keep);
    if (!cutoff.step()) continue;
    std::int64_t floor = cutoff.int64At(0);
    db.prepare("DELETE FROM changes WHERE mailbox_id = ? AND seq <= ?").bind(id, floor).run();
    db.prepare("UPDATE mailboxes SET changes_floor = MAX(changes_floor, ?) WHERE id = ?")
        .bind(floor, id)
        .run();
  }
}

}  // namespace quorvel::service::store
