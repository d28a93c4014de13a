#include "store/delegation_store.hpp"

namespace quorvel::service::store {

namespace {

constexpr const char* kColumns =
    "id, mailbox_id, delegate_email, delegate_mailbox_id, can_read, can_send, can_delete, "
    "can_manage_labels, status, created_at, updated_at";

DelegationRecord readDelegation(const Statement& s) {
  DelegationRecord d;
  d.id = s.textAt(0);
  d.mailboxId = s.textAt(1);
  d.delegateEmail = s.textAt(2);
  d.delegateMailboxId = s.textAt(3);
  d.permissions = {s.boolAt(4), s.boolAt(5), s.boolAt(6), s.boolAt(7)};
  d.status = s.textAt(8);
  d.createdAt = s.int64At(9);
  d.updatedAt = s.int64At(10);
  return d;
}

std::vector<DelegationRecord> readAll(Statement& statement) {
  std::vector<DelegationRecord> out;
  while (statement.step()) out.push_back(readDelegation(statement));
  return out;
}

}  // namespace

void insertDelegation(Connection& db, const DelegationRecord& d) {
  db.prepare(std::string("INSERT INTO delegations (") + kColumns +
             ") VALUES (?,?,?,?,?,?,?,?,?,?,?)")
      .bind(d.id, d.mailboxId, d.delegateEmail, d.delegateMailboxId, d.permissions.read,
            d.permissions.send, d.permissions.remove, d.permissions.manageLabels, d.status,
            d.createdAt, d.updatedAt)
      .run();
}

std::optional<DelegationRecord> findDelegation(Connection& db, const std::string& id) {
  auto statement = db.prepare(std::string("SELECT ") + kColumns + " FROM delegations WHERE id = ?");
  statement.bind(id);
  if (!statement.step()) return std::nullopt;
  return readDelegation(statement);
}

std::vector<DelegationRecord> delegationsOfMailbox(Connection& db, const std::string& mailboxId) {
  auto statement = db.prepare(std::string("SELECT ") + kColumns +
                              " FROM delegations WHERE mailbox_id = ? ORDER BY created_at, id");
  statement.bind(mailboxId);
  return readAll(statement);
}

std::vector<DelegationRecord> delegationsToMailbox(Connection& db,
                                                   const std::string& delegateMailboxId) {
  auto statement =
      db.prepare(std::string("SELECT ") + kColumns +
                 " FROM delegations WHERE delegate_mailbox_id = ? ORDER BY created_at, id");
  statement.bind(delegateMailboxId);
  return readAll(statement);
}

std::optional<DelegationRecord> activeDelegation(Connection& db, const std::string& mailboxId,
                                                 const std::string& delegateMailboxId) {
  auto statement = db.prepare(std::string("SELECT ") + kColumns +
                              " FROM delegations WHERE mailbox_id = ? AND delegate_mailbox_id = ? "
                              "AND status = 'active' LIMIT 1");
  statement.bind(mailboxId, delegateMailboxId);
  if (!statement.step()) return std::nullopt;
  return readDelegation(statement);
}

void updateDelegationStatus(Connection& db, const std::string& id, const std::string& status,
                            std::int64_t at) {
  db.prepare("UPDATE delegations SET status = ?, updated_at = ? WHERE id = ?")
      .bind(status, at, id)
      .run();
}

}  // namespace quorvel::service::store
