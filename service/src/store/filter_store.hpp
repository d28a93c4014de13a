#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/sqlite.hpp"

namespace quorvel::service::store {

// One mail rule; `record` is its checked JSON form without the identifier.
struct FilterRecord {
  std::string id;
  std::string mailboxId;
  std::string record;
  std::int64_t createdAt = 0;
  std::int64_t position = 0;
};

// The rules of a mailbox in the order they run.
std::vector<FilterRecord> listFilters(Connection& db, const std::string& mailboxId);
std::optional<FilterRecord> findFilter(Connection& db, const std::string& id);
// Appends the rule after the mailbox's last one (its `position` is chosen here).
void appendFilter(Connection& db, FilterRecord filter);
void updateFilterRecord(Connection& db, const std::string& id, const std::string& record);
void deleteFilter(Connection& db, const std::string& id);

// The mailbox's active Sieve script, when one was ever stored.
std::optional<std::string> findSieveScript(Connection& db, const std::string& mailboxId);
void saveSieveScript(Connection& db, const std::string& mailboxId, const std::string& content,
                     std::int64_t at);

}  // namespace quorvel::service::store
