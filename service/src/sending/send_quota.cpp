#include "sending/send_quota.hpp"

#include <algorithm>
#include <cmath>

#include "common/api_error.hpp"
#include "common/time_format.hpp"
#include "store/message_store.hpp"
#include "store/submission_store.hpp"

namespace quorvel::service::sending {

namespace {

std::int64_t sendsOnDayOf(store::Connection& db, const std::string& mailboxId, std::int64_t at) {
  std::int64_t day = timefmt::startOfDay(at);
  return store::countSendsBetween(db, mailboxId, day, day + 86400);
}

}  // namespace

nlohmann::json quotaJson(store::Connection& db, const store::MailboxRecord& mailbox,
                         std::int64_t now) {
  std::int64_t used = store::storedBytes(db, mailbox.id);
  double percent = mailbox.quotaBytes > 0
                       ? std::min(100.0, 100.0 * static_cast<double>(used) /
                                             static_cast<double>(mailbox.quotaBytes))
                       : 0.0;
  nlohmann::json quota = {{"usedBytes", used},
                          {"limitBytes", mailbox.quotaBytes},
                          {"usedPercent", std::round(percent * 100) / 100},
                          {"planName", mailbox.planName}};
  if (mailbox.emailsPerDay) {
    quota["emailsPerDay"] = *mailbox.emailsPerDay;
    quota["emailsSentToday"] = sendsOnDayOf(db, mailbox.id, now);
  } else {
    quota["emailsPerDay"] = nullptr;
    quota["emailsSentToday"] = sendsOnDayOf(db, mailbox.id, now);
  }
  return quota;
}

void checkSendAllowed(store::Connection& db, const store::MailboxRecord& mailbox,
                      std::int64_t sendAt, std::int64_t bytes) {
  if (mailbox.emailsPerDay) {
    std::int64_t limit = *mailbox.emailsPerDay;
    if (limit <= 0) throw forbidden("Sending is disabled for this mailbox");
    std::int64_t sent = sendsOnDayOf(db, mailbox.id, sendAt);
    if (sent >= limit) {
      throw forbidden("Daily send limit reached (" + std::to_string(sent) + "/" +
                      std::to_string(limit) + ")");
    }
  }
  if (mailbox.quotaBytes > 0 && store::storedBytes(db, mailbox.id) + bytes > mailbox.quotaBytes) {
    throw forbidden("Mailbox storage is full");
  }
}

}  // namespace quorvel::service::sending
