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

// Files mail arriving from `sender` (an address) for the mailbox's Inbox: into
// Junk when the mailbox blocks the sender, its domain or a parent domain, else
// into the Inbox. Every incoming delivery goes through here, so a block holds
// on each path that delivers mail.
StoredMessage deliverIncoming(store::Connection& db, const std::string& mailboxId,
                              const std::string& raw, const mime::ParsedMessage& parsed,
                              const std::string& sender, Placement placement, std::int64_t now,
                              const MailOptions& options);

// A fresh message identifier ("<unix time>.<random>").
std::string newMessageUid(std::int64_t receivedAt);

// The conversation of a message: that of a message it answers when the mailbox
// holds one, else the first Message-ID of its References (the root), else the
// one it answers, else its own Message-ID.
std::string conversationFor(store::Connection& db, const std::string& mailboxId,
                            const mime::ParsedMessage& parsed, const std::string& fallback);

}  // namespace quorvel::service::mail
