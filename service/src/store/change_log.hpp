#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/sqlite.hpp"

namespace quorvel::service::store {

enum class ChangeKind { Created, Updated, Destroyed };

struct ChangeRow {
  std::int64_t seq = 0;
  std::string uid;
  ChangeKind kind = ChangeKind::Updated;
};

void recordChange(Connection& db, const std::string& mailboxId, const std::string& uid,
                  ChangeKind kind, std::int64_t at);

// The sequence number of the mailbox's newest change (0 when it has none).
std::int64_t latestChange(Connection& db, const std::string& mailboxId);

// Changes after `seq`, oldest first, at most `limit`.
std::vector<ChangeRow> changesAfter(Connection& db, const std::string& mailboxId, std::int64_t seq,
                                    std::int64_t limit);

// The oldest state that can still be answered: changes after it are all kept.
std::int64_t changesFloor(Connection& db, const std::string& mailboxId);

// Keeps the newest `keep` changes of each mailbox and raises its floor accordingly.
void pruneChanges(Connection& db, std::int64_t keep);

}  // namespace quorvel::service::store
