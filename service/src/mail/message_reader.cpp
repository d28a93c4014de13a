#include "mail/message_reader.hpp"

#include <algorithm>

#include "common/api_error.hpp"
#include "common/text.hpp"
#include "common/time_format.hpp"
#include "mail/folder_names.hpp"
#include "mail/message_json.hpp"
#include "mail/message_lookup.hpp"
#include "mime/address_parser.hpp"
#include "mime/html_text.hpp"
#include "mime/message_parser.hpp"
#include "store/blob_store.hpp"
#include "store/submission_store.hpp"

namespace quorvel::service::mail {

namespace {

constexpr std::int64_t kMaxPerPage = 1000;

// A message still held for sending, shown like a stored one.
store::MessageRow rowForSubmission(const store::SubmissionRecord& submission,
                                   const mime::ParsedMessage& parsed) {
  store::MessageRow row;
  row.uid = submission.emailId;
  row.folder = "scheduled";
  row.messageId = parsed.messageId;
  row.threadId = parsed.messageId;
  row.inReplyTo = parsed.inReplyTo;
  row.subject = parsed.subject;
  if (!parsed.from.empty()) {
    row.fromAddr = parsed.from.front().email;
    row.fromName = parsed.from.front().name;
  }
  row.to = parsed.to;
  row.cc = parsed.cc;
  row.sentAt = parsed.date;
  row.receivedAt = submission.sendAt;
  row.size = static_cast<std::int64_t>(submission.raw.size());
  row.preview = submission.preview;
  row.attachmentCount = parsed.attachmentCount();
  row.flags.seen = true;
  return row;
}

nlohmann::json rowsToJson(const std::vector<store::MessageRow>& rows, const MailOptions& options) {
  auto list = nlohmann::json::array();
  for (const auto& row : rows) list.push_back(summaryJson(row, options));
  return list;
}

}  // namespace

MessageReader::MessageReader(store::Database& db, MessageActions& actions, MailOptions options)
    : db_(db), actions_(actions), options_(options) {}

nlohmann::json MessageReader::listMessages(const std::string& mailboxId, const std::string& folder,
                                           std::int64_t page, std::int64_t perPage) {
  if (page < 1) throw badRequest("page must be 1 or more");
  if (perPage < 1) throw badRequest("perPage must be 1 or more");
  perPage = std::min(perPage, kMaxPerPage);
  return db_.read([&](store::Connection& db) {
    auto target = resolveFolder(db, mailboxId, folder);
    nlohmann::json messages = nlohmann::json::array();
    std::int64_t total = 0;
    if (target.kind == FolderTarget::Kind::Scheduled) {
      auto pending = store::pendingSubmissions(db, mailboxId, "scheduled");
      total = static_cast<std::int64_t>(pending.size());
      for (std::int64_t i = (page - 1) * perPage; i < total && i < page * perPage; ++i) {
        const auto& submission = pending[static_cast<std::size_t>(i)];
        if (auto parsed = mime::parseMessage(submission.raw)) {
          messages.push_back(summaryJson(rowForSubmission(submission, *parsed), options_));
        }
      }
    } else {
      store::MessageScope scope;
      if (target.kind == FolderTarget::Kind::Starred) {
        scope.kind = store::MessageScope::Kind::Starred;
      } else if (target.kind == FolderTarget::Kind::Important) {
        scope.kind = store::MessageScope::Kind::Important;
      } else if (target.kind == FolderTarget::Kind::Everywhere) {
        scope.kind = store::MessageScope::Kind::Everywhere;
      } else {
        scope.folder = target.folder;
      }
      total = store::countMessages(db, mailboxId, scope);
      messages = rowsToJson(
          store::listMessages(db, mailboxId, scope, perPage, (page - 1) * perPage), options_);
    }
    std::int64_t totalPages = (total + perPage - 1) / perPage;
    return nlohmann::json{{"messages", messages},
                          {"pagination",
                           {{"page", page},
                            {"perPage", perPage},
                            {"total", total},
                            {"totalPages", totalPages},
                            {"hasMore", page < totalPages}}}};
  });
}

nlohmann::json MessageReader::getMessage(const std::string& mailboxId, const std::string& id,
                                         bool peek) {
  struct Loaded {
    std::optional<store::MessageRow> row;
    std::string raw;
  };
  Loaded loaded = db_.read([&](store::Connection& db) {
    Loaded result;
    if (auto row = store::findMessage(db, mailboxId, baseUid(id))) {
      result.raw = store::loadRaw(db, row->rowId);
      result.row = std::move(row);
      return result;
    }
    if (auto submission = store::findSubmissionByEmail(db, mailboxId, id)) {
      if (submission->status == "pending") {
        if (auto parsed = mime::parseMessage(submission->raw)) {
          result.row = rowForSubmission(*submission, *parsed);
          result.raw = submission->raw;
        }
      }
    }
    return result;
  });
  if (!loaded.row) throw notFound("Message not found");
  auto parsed = mime::parseMessage(loaded.raw);
  if (!parsed) throw ApiError(500, "The stored message could not be read");

  if (!peek && !loaded.row->flags.seen && loaded.row->rowId != 0) {
    actions_.setRead(mailboxId, loaded.row->uid, true);
    loaded.row->flags.seen = true;
  }
  return nlohmann::json{{"message", detailJson(*loaded.row, *parsed, options_)}};
}

std::string MessageReader::rawMessage(const std::string& mailboxId, const std::string& id) {
  return db_.read([&](store::Connection& db) {
    if (auto row = store::findMessage(db, mailboxId, baseUid(id))) {
      return store::loadRaw(db, row->rowId);
    }
    if (auto submission = store::findSubmissionByEmail(db, mailboxId, id)) {
      return submission->raw;
    }
    throw notFound("Message not found");
  });
}

AttachmentContent MessageReader::attachment(const std::string& mailboxId,
                                            const std::string& blobId) {
  std::string uid;
  int partIndex = 0;
  if (parsePartBlobId(blobId, uid, partIndex)) {
    std::string raw = db_.read([&](store::Connection& db) {
      if (auto row = store::findMessage(db, mailboxId, uid)) return store::loadRaw(db, row->rowId);
      if (auto submission = store::findSubmissionByEmail(db, mailboxId, uid)) {
        return submission->raw;
      }
      throw notFound("Attachment not found");
    });
    auto part = mime::extractPart(raw, partIndex);
    if (!part) throw notFound("Attachment not found");
    return {std::move(part->data), part->contentType, part->filename};
  }
  auto blob =
      db_.read([&](store::Connection& db) { return store::findBlob(db, mailboxId, blobId); });
  if (!blob) throw notFound("Attachment not found");
  return {std::move(blob->data), blob->contentType, blob->filename};
}

nlohmann::json MessageReader::thread(const std::string& mailboxId, const std::string& threadId) {
  auto rows = db_.read(
      [&](store::Connection& db) { return store::threadMessages(db, mailboxId, threadId); });
  if (rows.empty()) throw notFound("Thread not found");
  return nlohmann::json{{"threadId", threadId}, {"messages", rowsToJson(rows, options_)}};
}

nlohmann::json MessageReader::messageByRef(const std::string& mailboxId,
                                           const std::string& messageId) {
  auto ids = mime::extractMessageIds(messageId);
  std::string key = ids.empty() ? text::trim(messageId) : ids.front();
  auto row =
      db_.read([&](store::Connection& db) { return store::findByMessageId(db, mailboxId, key); });
  if (!row) throw notFound("Message not found");
  return nlohmann::json{{"message", summaryJson(*row, options_)}};
}

nlohmann::json MessageReader::snoozed(const std::string& mailboxId) {
  auto rows = db_.read([&](store::Connection& db) {
    store::MessageScope scope;
    scope.folder = kSnoozed;
    return store::listMessages(db, mailboxId, scope, kMaxPerPage, 0);
  });
  auto list = rowsToJson(rows, options_);
  return nlohmann::json{{"snoozed", list}, {"messages", list}};
}

}  // namespace quorvel::service::mail
