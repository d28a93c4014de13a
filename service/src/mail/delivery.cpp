#include "mail/delivery.hpp"

#include <algorithm>

#include "common/api_error.hpp"
#include "common/random_id.hpp"
#include "common/text.hpp"
#include "mail/folder_names.hpp"
#include "mail/message_json.hpp"
#include "mail/sender_blocks.hpp"
#include "mime/html_text.hpp"
#include "store/change_log.hpp"

namespace quorvel::service::mail {

namespace {

constexpr std::size_t kSearchBodyLimit = 64 * 1024;

}  // namespace

std::string newMessageUid(std::int64_t receivedAt) {
  return std::to_string(receivedAt) + "." + randomHex(6);
}

std::string conversationFor(store::Connection& db, const std::string& mailboxId,
                            const mime::ParsedMessage& parsed, const std::string& fallback) {
  std::vector<std::string> answered;
  if (!parsed.inReplyTo.empty()) answered.push_back(parsed.inReplyTo);
  for (auto it = parsed.references.rbegin(); it != parsed.references.rend(); ++it) {
    answered.push_back(*it);
  }
  if (auto existing = store::threadOfAny(db, mailboxId, answered)) return *existing;
  if (!parsed.references.empty()) return parsed.references.front();
  if (!parsed.inReplyTo.empty()) return parsed.inReplyTo;
  if (!parsed.messageId.empty()) return parsed.messageId;
  return fallback;
}

StoredMessage storeParsedMessage(store::Connection& db, const std::string& mailboxId,
                                 const std::string& raw, const mime::ParsedMessage& parsed,
                                 const Placement& placement, std::int64_t now,
                                 const MailOptions& options) {
  store::NewMessage message;
  message.mailboxId = mailboxId;
  message.receivedAt = placement.receivedAt.value_or(now);
  message.uid = placement.uid ? *placement.uid : newMessageUid(message.receivedAt);
  message.folder = placement.folder;
  message.messageId = parsed.messageId;
  message.threadId = conversationFor(db, mailboxId, parsed, "uid-" + message.uid);
  message.inReplyTo = parsed.inReplyTo;
  message.references = parsed.references;
  message.subject = parsed.subject;
  if (!parsed.from.empty()) {
    message.fromAddr = parsed.from.front().email;
    message.fromName = parsed.from.front().name;
  }
  message.to = parsed.to;
  message.cc = parsed.cc;
  message.bcc = parsed.bcc;
  message.sentAt = parsed.date;
  message.size = static_cast<std::int64_t>(raw.size());
  std::string body = parsed.readableText();
  message.preview = mime::makePreview(body);
  message.attachmentCount = parsed.attachmentCount();
  message.flags = placement.flags;
  message.trashedAt = placement.trashedAt;
  message.snoozeUntil = placement.snoozeUntil;
  message.labels = placement.labels;
  message.raw = raw;
  message.searchBody = text::truncateUtf8(body, kSearchBodyLimit);

  StoredMessage stored;
  stored.rowId = store::insertMessage(db, message);
  stored.uid = message.uid;
  stored.wireId = wireId(message.uid, message.flags, options);
  stored.threadId = message.threadId;
  store::recordChange(db, mailboxId, stored.wireId, store::ChangeKind::Created, now);
  return stored;
}

void fileMutedConversation(store::Connection& db, const std::string& mailboxId,
                           const mime::ParsedMessage& parsed, Placement& placement) {
  if (placement.folder != kInbox) return;
  std::string thread = conversationFor(db, mailboxId, parsed, "");
  if (thread.empty() || !store::threadHasLabel(db, mailboxId, thread, kMutedLabel)) return;
  placement.folder = kArchive;
  if (std::find(placement.labels.begin(), placement.labels.end(), kMutedLabel) == placement.labels.end()) {
    placement.labels.emplace_back(kMutedLabel);
  }
}

StoredMessage storeMessage(store::Connection& db, const std::string& mailboxId,
                           const std::string& raw, const Placement& placement, std::int64_t now,
                           const MailOptions& options) {
  auto parsed = mime::parseMessage(raw);
  if (!parsed) throw badRequest("The message source is not a valid Internet message");
  return storeParsedMessage(db, mailboxId, raw, *parsed, placement, now, options);
}

}  // namespace quorvel::service::mail
