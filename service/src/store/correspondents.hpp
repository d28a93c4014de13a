#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/sqlite.hpp"

namespace quorvel::service::store {

// An address the mailbox has exchanged mail with.
struct Correspondent {
  std::string email;
  std::string name;
  std::int64_t lastSeen = 0;
};

// Senders of the mailbox's received mail and recipients of its sent mail whose
// address or name holds `query` (case-insensitive, taken literally), one entry
// per address, most recent first; at most `limit`.
std::vector<Correspondent> matchCorrespondents(Connection& db, const std::string& mailboxId,
                                               const std::string& query, int limit);

}  // namespace quorvel::service::store
