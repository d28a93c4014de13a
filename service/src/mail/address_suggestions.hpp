#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "store/sqlite.hpp"

namespace quorvel::service::mail {

// Addresses to suggest while writing for `query`: the mailbox's matching
// contacts first, then the addresses it has corresponded with (senders of its
// received mail, recipients of its sent mail), most recent first; each address
// once, at most `limit`. A list of {email, name} records.
nlohmann::json suggestAddresses(store::Connection& db, const std::string& mailboxId,
                                const std::string& query, int limit);

}  // namespace quorvel::service::mail
