#pragma once

#include <string>

#include "store/sqlite.hpp"

namespace quorvel::service::mail {

// Whether the mailbox blocks this sender: the address itself, or its domain or
// a parent domain of it.
bool isBlockedSender(store::Connection& db, const std::string& mailboxId,
                     const std::string& fromAddress);

// The folder a delivery goes to: Junk for a blocked sender, else `folder`.
std::string deliveryFolder(store::Connection& db, const std::string& mailboxId,
                           const std::string& fromAddress, const std::string& folder);

}  // namespace quorvel::service::mail
