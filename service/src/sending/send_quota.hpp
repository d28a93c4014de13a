#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "store/mailbox_store.hpp"
#include "store/sqlite.hpp"

namespace quorvel::service::sending {

// {usedBytes, limitBytes, usedPercent, planName, emailsPerDay, emailsSentToday}
nlohmann::json quotaJson(store::Connection& db, const store::MailboxRecord& mailbox,
                         std::int64_t now);

// Refuses (403) a message of `bytes` that would overfill the mailbox, or a send
// on a day whose sending limit is reached (a limit of 0 disables sending).
void checkSendAllowed(store::Connection& db, const store::MailboxRecord& mailbox,
                      std::int64_t sendAt, std::int64_t bytes);

}  // namespace quorvel::service::sending
