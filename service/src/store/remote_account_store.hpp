#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/sqlite.hpp"

namespace quorvel::service::store {

// A mailbox of another provider whose mail is to be fetched into this one.
struct RemoteAccountRecord {
  std::string id;
  std::string mailboxId;
  std::string name;
  std::string email;
  std::string host;
  std::int64_t port = 993;
  std::string protocol = "imap";  // imap, pop3
  std::string security = "ssl";   // ssl, tls, none
  std::string username;
  std::string passwordSealed;  // never leaves the service
  bool leaveOnServer = true;
  bool enabled = true;
  std::optional<std::int64_t> lastPollAt;
  std::optional<std::string> lastError;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
};

std::vector<RemoteAccountRecord> listRemoteAccounts(Connection& db, const std::string& mailboxId);
std::optional<RemoteAccountRecord> findRemoteAccount(Connection& db, const std::string& mailboxId,
                                                     const std::string& id);
void insertRemoteAccount(Connection& db, const RemoteAccountRecord& account);
void updateRemoteAccount(Connection& db, const RemoteAccountRecord& account);
void deleteRemoteAccount(Connection& db, const std::string& mailboxId, const std::string& id);

}  // namespace quorvel::service::store
