#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/sqlite.hpp"

namespace quorvel::service::store {

// A sender identity: an address and name the mailbox may send as.
struct IdentityRecord {
  std::string id;
  std::string mailboxId;
  std::string email;
  std::string name;
  std::string replyTo;
  std::string signature;
  bool isPrimary = false;
  std::int64_t createdAt = 0;
};

std::vector<IdentityRecord> listIdentities(Connection& db, const std::string& mailboxId);
std::optional<IdentityRecord> findIdentity(Connection& db, const std::string& mailboxId,
                                           const std::string& id);
void insertIdentity(Connection& db, const IdentityRecord& identity);
void updateIdentity(Connection& db, const IdentityRecord& identity);
void deleteIdentity(Connection& db, const std::string& mailboxId, const std::string& id);
// Makes `id` the only primary identity of the mailbox.
void setPrimaryIdentity(Connection& db, const std::string& mailboxId, const std::string& id);

}  // namespace quorvel::service::store
