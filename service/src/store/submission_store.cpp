#include "store/submission_store.hpp"

namespace quorvel::service::store {

namespace {

constexpr const char* kColumns =
    "id, mailbox_id, email_id, kind, status, raw, mail_from, rcpt_json, to_json, subject, preview, "
    "draft_json, send_at, created_at, finished_at";

SubmissionRecord readSubmission(const Statement& s) {
  SubmissionRecord r;
  r.id = s.textAt(0);
  r.mailboxId = s.textAt(1);
  r.emailId = s.textAt(2);
  r.kind = s.textAt(3);
  r.status = s.textAt(4);
  r.raw = s.blobAt(5);
  r.mailFrom = s.textAt(6);
  r.rcptJson = s.textAt(7);
  r.toJson = s.textAt(8);
  r.subject = s.textAt(9);
  r.preview = s.textAt(10);
  r.draftJson = s.textAt(11);
  r.sendAt = s.int64At(12);
  r.createdAt = s.int64At(13);
  r.finishedAt = s.optInt64At(14);
  return r;
}

std::optional<SubmissionRecord> findOne(Statement& statement) {
  if (!statement.step()) return std::nullopt;
  return readSubmission(statement);
}

}  // namespace

void insertSubmission(Connection& db, const SubmissionRecord& s) {
  db.prepare(std::string("INSERT INTO submissions (") + kColumns +
             ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
      .bind(s.id, s.mailboxId, s.emailId, s.kind, s.status, Blob{s.raw.data(), s.raw.size()},
            s.mailFrom, s.rcptJson, s.toJson, s.subject, s.preview, s.draftJson, s.sendAt,
            s.createdAt, s.finishedAt)
      .run();
}

std::optional<SubmissionRecord> findSubmission(Connection& db, const std::string& mailboxId,
                                               const std::string& id) {
  auto statement = db.prepare(std::string("SELECT ") + kColumns +
                              " FROM submissions WHERE mailbox_id = ? AND id = ?");
  statement.bind(mailboxId, id);
  return findOne(statement);
}

std::optional<SubmissionRecord> findSubmissionByEmail(Connection& db, const std::string& mailboxId,
                                                      const std::string& emailId) {
  auto statement = db.prepare(std::string("SELECT ") + kColumns +
                              " FROM submissions WHERE mailbox_id = ? AND email_id = ?");
  statement.bind(mailboxId, emailId);
  return findOne(statement);
}

std::optional<SubmissionRecord> findSubmissionById(Connection& db, const std::string& id) {
  auto statement = db.prepare(std::string("SELECT ") + kColumns + " FROM submissions WHERE id = ?");
  statement.bind(id);
  return findOne(statement);
}

bool finishSubmission(Connection& db, const std::string& id, const std::string& status,
                      std::int64_t at) {
  db.prepare(
        "UPDATE submissions SET status = ?, finished_at = ? WHERE id = ? AND status = 'pending'")
      .bind(status, at, id)
      .run();
  return db.changes() > 0;
}

std::vector<std::string> dueSubmissions(Connection& db, std::int64_t now) {
  auto statement = db.prepare(
      "SELECT id FROM submissions WHERE status = 'pending' AND send_at <= ? ORDER BY send_at, "
      "created_at");
  statement.bind(now);
  std::vector<std::string> ids;
  while (statement.step()) ids.push_back(statement.textAt(0));
  return ids;
}

std::vector<SubmissionRecord> pendingSubmissions(Connection& db, const std::string& mailboxId,
                                                 const std::string& kind) {
  auto statement = db.prepare(std::string("SELECT ") + kColumns +
                              " FROM submissions WHERE mailbox_id = ? AND status = 'pending' AND "
                              "kind = ? ORDER BY send_at, created_at");
  statement.bind(mailboxId, kind);
  std::vector<SubmissionRecord> out;
  while (statement.step()) out.push_back(readSubmission(statement));
  return out;
}

std::int64_t countSendsBetween(Connection& db, const std::string& mailboxId, std::int64_t from,
                               std::int64_t to) {
  auto statement = db.prepare(
      "SELECT COUNT(*) FROM submissions WHERE mailbox_id = ? AND status <> 'cancelled' AND "
      "send_at >= ? AND send_at < ?");
  statement.bind(mailboxId, from, to);
  statement.step();
  return statement.int64At(0);
}

}  // namespace quorvel::service::store
