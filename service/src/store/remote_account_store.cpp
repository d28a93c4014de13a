#include "store/remote_account_store.hpp"

namespace quorvel::service::store {

namespace {

constexpr const char* kColumns =
    "id, mailbox_id, name, email, host, port, protocol, security, username, password_sealed, "
    "leave_on_server, enabled, last_poll_at, last_error, created_at, updated_at";

RemoteAccountRecord readAccount(const Statement& s) {
  RemoteAccountRecord a;
  a.id = s.textAt(0);
  a.mailboxId = s.textAt(1);
  a.name = s.textAt(2);
  a.email = s.textAt(3);
  a.host = s.textAt(4);
  a.port = s.int64At(5);
  a.protocol = s.textAt(6);
  a.security = s.textAt(7);
  a.username = s.textAt(8);
  a.passwordSealed = s.blobAt(9);
  a.leaveOnServer = s.boolAt(10);
  a.enabled = s.boolAt(11);
  a.lastPollAt = s.optInt64At(12);
  a.lastError = s.optTextAt(13);
  a.createdAt = s.int64At(14);
  a.updatedAt = s.int64At(15);
  return a;
}

}  // namespace

std::vector<RemoteAccountRecord> listRemoteAccounts(Connection& db, const std::string& mailboxId) {
  auto statement = db.prepare(std::string("SELECT ") + kColumns +
                              " FROM remote_accounts WHERE mailbox_id = ? ORDER BY created_at, id");
  statement.bind(mailboxId);
  std::vector<RemoteAccountRecord> out;
  while (statement.step()) out.push_back(readAccount(statement));
  return out;
}

std::optional<RemoteAccountRecord> findRemoteAccount(Connection& db, const std::string& mailboxId,
                                                     const std::string& id) {
  auto statement = db.prepare(std::string("SELECT ") + kColumns +
                              " FROM remote_accounts WHERE mailbox_id = ? AND id = ?");
  statement.bind(mailboxId, id);
  if (!statement.step()) return std::nullopt;
  return readAccount(statement);
}

void insertRemoteAccount(Connection& db, const RemoteAccountRecord& a) {
  db.prepare(std::string("INSERT INTO remote_accounts (") + kColumns +
             ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
      .bind(a.id, a.mailboxId, a.name, a.email, a.host, a.port, a.protocol, a.security, a.username,
            Blob{a.passwordSealed.data(), a.passwordSealed.size()}, a.leaveOnServer, a.enabled,
            a.lastPollAt, a.lastError, a.createdAt, a.updatedAt)
      .run();
}

void updateRemoteAccount(Connection& db, const RemoteAccountRecord& a) {
  db.prepare(
        "UPDATE remote_accounts SET name = ?, email = ?, host = ?, port = ?, protocol = ?, "
        "security = ?, username = ?, password_sealed = ?, leave_on_server = ?, enabled = ?, "
        "last_poll_at = ?, last_error = ?, updated_at = ? WHERE mailbox_id = ? AND id = ?")
      .bind(a.name, a.email, a.host, a.port, a.protocol, a.security, a.username,
            Blob{a.passwordSealed.data(), a.passwordSealed.size()}, a.leaveOnServer, a.enabled,
            a.lastPollAt, a.lastError, a.updatedAt, a.mailboxId, a.id)
      .run();
}

void deleteRemoteAccount(Connection& db, const std::string& mailboxId, const std::string& id) {
  db.prepare("DELETE FROM remote_accounts WHERE mailbox_id = ? AND id = ?")
      .bind(mailboxId, id)
      .run();
}

}  // namespace quorvel::service::store
