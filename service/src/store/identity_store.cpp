#include "store/identity_store.hpp"

namespace quorvel::service::store {

namespace {

constexpr const char* kIdentityColumns =
    "id, mailbox_id, email, name, reply_to, signature, is_primary, created_at";

IdentityRecord readIdentity(const Statement& s) {
  return {s.textAt(0), s.textAt(1), s.textAt(2), s.textAt(3),
          s.textAt(4), s.textAt(5), s.boolAt(6), s.int64At(7)};
}

}  // namespace

std::vector<IdentityRecord> listIdentities(Connection& db, const std::string& mailboxId) {
  auto statement = db.prepare(std::string("SELECT ") + kIdentityColumns +
                              " FROM identities WHERE mailbox_id = ? ORDER BY created_at, id");
  statement.bind(mailboxId);
  std::vector<IdentityRecord> out;
  while (statement.step()) out.push_back(readIdentity(statement));
  return out;
}

std::optional<IdentityRecord> findIdentity(Connection& db, const std::string& mailboxId,
                                           const std::string& id) {
  auto statement = db.prepare(std::string("SELECT ") + kIdentityColumns +
                              " FROM identities WHERE mailbox_id = ? AND id = ?");
  statement.bind(mailboxId, id);
  if (!statement.step()) return std::nullopt;
  return readIdentity(statement);
}

void insertIdentity(Connection& db, const IdentityRecord& i) {
  db.prepare(std::string("INSERT INTO identities (") + kIdentityColumns +
             ") VALUES (?,?,?,?,?,?,?,?)")
      .bind(i.id, i.mailboxId, i.email, i.name, i.replyTo, i.signature, i.isPrimary, i.createdAt)
      .run();
}

void updateIdentity(Connection& db, const IdentityRecord& i) {
  db.prepare(
        "UPDATE identities SET email = ?, name = ?, reply_to = ?, signature = ?, is_primary = ? "
        "WHERE mailbox_id = ? AND id = ?")
      .bind(i.email, i.name, i.replyTo, i.signature, i.isPrimary, i.mailboxId, i.id)
      .run();
}

void deleteIdentity(Connection& db, const std::string& mailboxId, const std::string& id) {
  db.prepare("DELETE FROM identities WHERE mailbox_id = ? AND id = ?").bind(mailboxId, id).run();
}

void setPrimaryIdentity(Connection& db, const std::string& mailboxId, const std::string& id) {
  db.prepare("UPDATE identities SET is_primary = (id = ?) WHERE mailbox_id = ?")
      .bind(id, mailboxId)
      .run();
}

}  // namespace quorvel::service::store
