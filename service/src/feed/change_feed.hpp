#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "store/sqlite.hpp"

namespace quorvel::service::feed {

inline constexpr std::int64_t kDefaultChangeLimit = 500;

// The mailbox's changes since a state the client holds:
// {state, newState, resync, created, updated, destroyed, hasMoreChanges}.
// Without a state it only reports the current one. An unknown state, or one
// older than the kept history, asks the client to reload everything. Several
// changes of one message collapse into one entry.
nlohmann::json changesSince(store::Connection& db, const std::string& mailboxId,
                            const std::optional<std::string>& since,
                            std::int64_t limit = kDefaultChangeLimit);

}  // namespace quorvel::service::feed
