#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "mail/mail_options.hpp"
#include "mail/message_actions.hpp"
#include "store/database.hpp"

namespace quorvel::service::mail {

struct AttachmentContent {
  std::string data;
  std::string contentType;
  std::string filename;
};

// Reading mail: folder pages, one message with its parsed body, raw sources,
// attachment bytes, conversations.
class MessageReader {
 public:
  MessageReader(store::Database& db, MessageActions& actions, MailOptions options);

  // {messages, pagination{page, perPage, total, totalPages, hasMore}}, newest first.
  nlohmann::json listMessages(const std::string& mailboxId, const std::string& folder,
                              std::int64_t page, std::int64_t perPage);

  // {message: detail}; marks the message read unless `peek`.
  nlohmann::json getMessage(const std::string& mailboxId, const std::string& id, bool peek);

  std::string rawMessage(const std::string& mailboxId, const std::string& id);

  // An uploaded blob or a part of a stored message; 404 when neither exists.
  AttachmentContent attachment(const std::string& mailboxId, const std::string& blobId);

  nlohmann::json thread(const std::string& mailboxId, const std::string& threadId);
  nlohmann::json messageByRef(const std::string& mailboxId, const std::string& messageId);
  nlohmann::json snoozed(const std::string& mailboxId);

 private:
  store::Database& db_;
  MessageActions& actions_;
  MailOptions options_;
};

}  // namespace quorvel::service::mail
