#pragma once

#include <string>

#include "store/sqlite.hpp"

namespace quorvel::service::store {

// Records that the demo content `kind` was put into a mailbox. True the first
// time only, so content added to existing mailboxes on a later start is added once.
bool markSeeded(Connection& db, const std::string& mailboxId, const std::string& kind);

}  // namespace quorvel::service::store
