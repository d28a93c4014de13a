#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/sqlite.hpp"

namespace quorvel::service::store {

struct DelegatePermissions {
  bool read = true;
  bool send = true;
  bool remove = true;  // "delete"
  bool manageLabels = false;
};

// A grant by the owner of `mailboxId` to another mailbox of this service.
struct DelegationRecord {
  std::string id;
  std::string mailboxId;
  std::string delegateEmail;
  std::string delegateMailboxId;
  DelegatePermissions permissions;
  std::string status = "pending";  // pending, active, revoked
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
};

void insertDelegation(Connection& db, const DelegationRecord& delegation);
std::optional<DelegationRecord> findDelegation(Connection& db, const std::string& id);
std::vector<DelegationRecord> delegationsOfMailbox(Connection& db, const std::string& mailboxId);
std::vector<DelegationRecord> delegationsToMailbox(Connection& db,
                                                   const std::string& delegateMailboxId);
// The grant that lets `delegateMailboxId` act on `mailboxId`, if one is active.
std::optional<DelegationRecord> activeDelegation(Connection& db, const std::string& mailboxId,
                                                 const std::string& delegateMailboxId);
void updateDelegationStatus(Connection& db, const std::string& id, const std::string& status,
                            std::int64_t at);

}  // namespace quorvel::service::store
