#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "store/database.hpp"

namespace quorvel::service::mail {

// The mailbox record (display name, signature) and its settings record.
class MailboxProfile {
 public:
  explicit MailboxProfile(store::Database& db) : db_(db) {}

  nlohmann::json getMailbox(const std::string& mailboxId);
  // Accepts displayName, signature and signatureMode; other fields are refused.
  nlohmann::json updateMailbox(const std::string& mailboxId, const nlohmann::json& changes);

  // {settings}: the defaults with the stored record laid over them.
  nlohmann::json getSettings(const std::string& mailboxId);
  // Lays `changes` over the stored record. `offline` belongs to the device and
  // is never stored; unknown keys are kept as sent.
  nlohmann::json updateSettings(const std::string& mailboxId, const nlohmann::json& changes);

  // The effective hold time of an immediate send, from the settings.
  int undoSendSeconds(const std::string& mailboxId);

 private:
  store::Database& db_;
};

}  // namespace quorvel::service::mail
