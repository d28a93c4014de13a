#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/sqlite.hpp"

namespace quorvel::service::store {

struct MailboxRecord {
  std::string id;
  std::string address;
  std::string displayName;
  std::string domain;
  std::string domainId;
  std::string passwordHash;
  std::string signature;
  std::string signatureMode = "manual";
  std::string planName = "Local";
  std::int64_t quotaBytes = 0;
  std::optional<std::int64_t> emailsPerDay;
  std::string settingsJson = "{}";
  std::int64_t tokensValidAfter = 0;
  std::int64_t createdAt = 0;
};

std::optional<MailboxRecord> findMailboxById(Connection& db, const std::string& id);
std::optional<MailboxRecord> findMailboxByAddress(Connection& db, const std::string& address);
std::vector<MailboxRecord> listMailboxes(Connection& db);
void insertMailbox(Connection& db, const MailboxRecord& mailbox);
void updateMailboxProfile(Connection& db, const std::string& id, const std::string& displayName,
                          const std::string& signature, const std::string& signatureMode);
void updateMailboxSettings(Connection& db, const std::string& id, const std::string& settingsJson);
void updateMailboxPassword(Connection& db, const std::string& id, const std::string& passwordHash,
                           std::int64_t tokensValidAfter);
void updateMailboxLimits(Connection& db, const std::string& id, std::int64_t quotaBytes,
                         std::optional<std::int64_t> emailsPerDay);

// The identifier shared by every mailbox of a domain (a new one for a new domain).
std::string domainIdFor(Connection& db, const std::string& domain);

}  // namespace quorvel::service::store
