#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/service_clock.hpp"
#include "mail/mail_options.hpp"
#include "store/database.hpp"
#include "store/message_store.hpp"

namespace quorvel::service::mail {

// Changes to stored messages: flags, stars, moves, deletion, labels, snooze.
// Every change is recorded in the change feed.
class MessageActions {
 public:
  MessageActions(store::Database& db, ServiceClock& clock, MailOptions options);

  // Answers {} or, when the identifier changed, {"newFilename": …}.
  nlohmann::json setRead(const std::string& mailboxId, const std::string& id, bool read);
  nlohmann::json setStarred(const std::string& mailboxId, const std::string& id, bool starred);
  nlohmann::json setStarVariant(const std::string& mailboxId, const std::string& id,
                                const std::optional<std::string>& variant);
  nlohmann::json move(const std::string& mailboxId, const std::string& id,
                      const std::string& targetFolder);

  struct Removal {
    bool permanent = false;
    std::string message;
  };
  // From Trash or Junk the message is deleted for good; elsewhere it moves to Trash.
  Removal remove(const std::string& mailboxId, const std::string& id);

  void applyLabel(const std::string& mailboxId, const std::string& id, const std::string& slug);
  void removeLabel(const std::string& mailboxId, const std::string& id, const std::string& slug);

  nlohmann::json snooze(const std::string& mailboxId, const std::string& id, std::int64_t wakeAt);
  nlohmann::json unsnooze(const std::string& mailboxId, const std::string& id);

  // Background work, run by the due-item worker.
  int wakeSnoozed(std::int64_t now);
  int purgeTrash(std::int64_t now);

  // Changes flags inside the caller's transaction; returns the identifier after the change.
  std::string changeFlags(store::Connection& db, const std::string& mailboxId,
                          const store::MessageRow& row, const store::MessageFlags& flags,
                          std::int64_t now);

 private:
  nlohmann::json flagAnswer(const std::string& requestedId, const std::string& newId) const;
  void place(store::Connection& db, const std::string& mailboxId, const store::MessageRow& row,
             const std::string& folder, std::optional<std::int64_t> snoozeUntil, std::int64_t now);

  store::Database& db_;
  ServiceClock& clock_;
  MailOptions options_;
};

}  // namespace quorvel::service::mail
