#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/service_context.hpp"

namespace quorvel::service::app {

struct SeedMessageInput {
  std::string folder;  // "INBOX", "Sent", …, "snoozed" or a custom folder path
  std::string raw;
  bool seen = false, flagged = false, answered = false, draft = false;
  std::vector<std::string> labels;
  std::int64_t receivedAt = 0;
  std::optional<std::int64_t> trashedAt, snoozeUntil;
};

struct SeedLabelInput {
  std::string slug, name, color;
};

struct SeedScheduledInput {
  std::string raw;
  std::int64_t sendAt = 0;
};

struct SeedContactInput {
  std::string firstName, lastName, name, email, company, phone;
};

struct SeedMailboxInput {
  std::string address, displayName;
  std::vector<std::string> customFolders;
  std::vector<SeedLabelInput> labels;
  std::vector<SeedMessageInput> messages;
  std::vector<SeedScheduledInput> scheduled;
};

// Creates each mailbox that does not exist yet (with `password`) and fills it,
// all of one mailbox's content in one transaction. Existing mailboxes are left
// untouched. Returns the addresses created.
std::vector<std::string> seedMailboxes(ServiceContext& service,
                                       const std::vector<SeedMailboxInput>& mailboxes,
                                       const std::string& password);

// Adds the contacts to the existing mailbox `address` once in its life; a later
// call, also on a later start, adds nothing. True when it added them.
bool seedAddressBookOnce(ServiceContext& service, const std::string& address,
                         const std::vector<SeedContactInput>& contacts);

// Addresses of `mailboxes` that do not exist yet.
std::vector<std::string> missingMailboxes(ServiceContext& service,
                                          const std::vector<std::string>& addresses);

}  // namespace quorvel::service::app
