#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mail/mail_options.hpp"
#include "mime/message_parser.hpp"
#include "store/message_store.hpp"
#include "store/sqlite.hpp"

namespace quorvel::service::mail {

struct Placement {
  std::string folder = "INBOX";
  std::optional<std::string> uid;  // default: a fresh one
  store::MessageFlags flags;
  std::vector<std::string> labels;
  std::optional<std::int64_t> receivedAt;  // default: now
  std::optional<std::int64_t> trashedAt;
  std::optional<std::int64_t> snoozeUntil;
};

struct StoredMessage {
  std::int64_t rowId = 0;
  std::string uid;
  std::string wireId;
  std::string threadId;
};

// Files a raw Internet message into a mailbox: parses it, works out its
// conversation, stores source, metadata and searchable text, and records the
// creation in the change feed. Unparseable bytes are a 400 and store nothing.
StoredMessage storeMessage(store::Connection& db, const std::string& mailboxId,
                           const std::string& raw, const Placement& placement, std::int64_t now,
                           const MailOptions& options);

// Same, for a message the caller has already parsed.
StoredMessage storeParsedMessage(store::Connection& db, const std::string& mailboxId,
                                 const std::string& raw, const mime::ParsedMessage& parsed,
                                 const Placement& placement, std::int64_t now,
                                 const MailOptions& options);

// The label of conversations the user muted.
inline constexpr const char* kMutedLabel = "muted";

// New mail for the Inbox that joins a muted conversation goes to the Archive
// instead, carrying the mute along so the conversation stays muted as a whole.
void fileMutedConversation(store::Connection& db, const std::string& mailboxId,
                           const mime::ParsedMessage& parsed, Placement& placement);

// A fresh message identifier ("<unix time>.<random>").
std::string newMessageUid(std::int64_t receivedAt);

// The conversation of a message: that of a message it answers when the mailbox
// holds one, else the first Message-ID of its References (the root), else the
// one it answers, else its own Message-ID.
std::string conversationFor(store::Connection& db, const std::string& mailboxId,
                            const mime::ParsedMessage& parsed, const std::string& fallback);

}  // namespace quorvel::service::mail
