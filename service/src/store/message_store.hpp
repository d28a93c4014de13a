#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mime/mail_address.hpp"
#include "store/sqlite.hpp"

namespace quorvel::service::store {

struct MessageFlags {
  bool seen = false;
  bool flagged = false;
  bool answered = false;
  bool draft = false;
};

// Everything stored for a message that arrives in a mailbox.
struct NewMessage {
  std::string mailboxId;
  std::string uid;
  std::string folder;
  std::string messageId;
  std::string threadId;
  std::string inReplyTo;
  std::vector<std::string> references;
  std::string subject;
  std::string fromAddr;
  std::string fromName;
  mime::AddressList to, cc, bcc;
  std::optional<std::int64_t> sentAt;
  std::int64_t receivedAt = 0;
  std::int64_t size = 0;
  std::string preview;
  int attachmentCount = 0;
  MessageFlags flags;
  std::optional<std::int64_t> trashedAt;
  std::optional<std::int64_t> snoozeUntil;
  std::vector<std::string> labels;
  std::string raw;
  std::string searchBody;
};

// A stored message as lists and operations see it (the source is loaded apart).
struct MessageRow {
  std::int64_t rowId = 0;
  std::string uid;
  std::string folder;
  std::string messageId;
  std::string threadId;
  std::string inReplyTo;
  std::string subject;
  std::string fromAddr;
  std::string fromName;
  mime::AddressList to, cc;
  std::optional<std::int64_t> sentAt;
  std::int64_t receivedAt = 0;
  std::int64_t size = 0;
  std::string preview;
  int attachmentCount = 0;
  MessageFlags flags;
  std::optional<std::string> starVariant;
  std::optional<std::int64_t> trashedAt;
  std::optional<std::int64_t> snoozeUntil;
  std::vector<std::string> labels;
  bool hasDraft = false;
};

// Which messages a listing covers.
struct MessageScope {
  enum class Kind { Folder, Starred, Important, Everywhere };
  Kind kind = Kind::Folder;
  std::string folder;
};

struct FolderCount {
  std::string folder;
  std::int64_t total = 0;
  std::int64_t unread = 0;
};

std::int64_t insertMessage(Connection& db, const NewMessage& message);

std::optional<MessageRow> findMessage(Connection& db, const std::string& mailboxId,
                                      const std::string& uid);
std::optional<MessageRow> findByMessageId(Connection& db, const std::string& mailboxId,
                                          const std::string& messageId);
// The thread of the first of `messageIds` found in the mailbox.
std::optional<std::string> threadOfAny(Connection& db, const std::string& mailboxId,
                                       const std::vector<std::string>& messageIds);

std::vector<MessageRow> listMessages(Connection& db, const std::string& mailboxId,
                                     const MessageScope& scope, std::int64_t limit,
                                     std::int64_t offset);
std::int64_t countMessages(Connection& db, const std::string& mailboxId, const MessageScope& scope);
std::vector<MessageRow> threadMessages(Connection& db, const std::string& mailboxId,
                                       const std::string& threadId);
// Whether any message of the conversation carries the label.
bool threadHasLabel(Connection& db, const std::string& mailboxId, const std::string& threadId,
                    const std::string& slug);

// Runs a filtered listing; `where` is SQL over the alias `m` with `?` placeholders
// for `params` (built by the search module from bound values only).
// With `fromCandidates` the listing starts from the messages the condition's
// subqueries name (few, for a rare word) instead of the mailbox's date order.
std::vector<MessageRow> queryMessages(Connection& db, const std::string& mailboxId,
                                      const std::string& where, const std::vector<SqlValue>& params,
                                      std::int64_t limit, std::int64_t offset,
                                      bool fromCandidates = false);
// How many messages of any mailbox match a full-text expression, counting at most `cap`.
std::int64_t countTextMatches(Connection& db, const std::string& expression, std::int64_t cap);
std::int64_t countQuery(Connection& db, const std::string& mailboxId, const std::string& where,
                        const std::vector<SqlValue>& params);

std::string loadRaw(Connection& db, std::int64_t rowId);

void updateFlags(Connection& db, std::int64_t rowId, const MessageFlags& flags);
void updateStarVariant(Connection& db, std::int64_t rowId,
                       const std::optional<std::string>& variant);
void updatePlacement(Connection& db, std::int64_t rowId, const std::string& folder,
                     std::optional<std::int64_t> trashedAt,
                     std::optional<std::int64_t> snoozeUntil);
void deleteMessage(Connection& db, std::int64_t rowId);
bool addLabel(Connection& db, std::int64_t rowId, const std::string& slug);
bool removeLabel(Connection& db, std::int64_t rowId, const std::string& slug);
// Row ids carrying a label, for renames and deletions of the label.
std::vector<std::int64_t> messagesWithLabel(Connection& db, const std::string& mailboxId,
                                            const std::string& slug);
void renameLabelOnMessages(Connection& db, const std::string& mailboxId, const std::string& from,
                           const std::string& to);
std::int64_t unreadWithLabel(Connection& db, const std::string& mailboxId, const std::string& slug);

std::vector<FolderCount> folderCounts(Connection& db, const std::string& mailboxId);
std::int64_t storedBytes(Connection& db, const std::string& mailboxId);

struct MessageKey {
  std::string mailboxId;
  std::int64_t rowId;
};
std::vector<MessageKey> snoozedDue(Connection& db, std::int64_t now);
std::vector<MessageKey> trashedBefore(Connection& db, std::int64_t cutoff);
std::vector<MessageKey> messagesInFolder(Connection& db, const std::string& mailboxId,
                                         const std::string& folder);
std::optional<MessageRow> findByRowId(Connection& db, std::int64_t rowId);

}  // namespace quorvel::service::store
