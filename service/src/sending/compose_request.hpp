#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "mime/mail_address.hpp"

namespace quorvel::service::sending {

struct AttachmentRef {
  std::string blobId;
  std::string name;
  std::string type;
};

// What a writer sends for a message, a scheduled message or a draft.
struct ComposeRequest {
  mime::AddressList to, cc, bcc;
  std::string subject;
  std::optional<std::string> html;
  std::string text;
  bool requestReadReceipt = false;
  std::optional<std::string> identityId;
  std::vector<AttachmentRef> attachments;
  std::string inReplyTo;                // without angle brackets
  std::vector<std::string> references;  // without angle brackets, oldest first
  std::optional<std::string> oldDraftId;
  std::optional<std::string> sendAt;

  bool hasRecipients() const { return !to.empty() || !cc.empty() || !bcc.empty(); }
};

// Reads the request; recipients are parsed leniently but an entry that is not
// an address is a 400 naming it, so nothing is silently dropped.
ComposeRequest parseComposeRequest(const nlohmann::json& body);

}  // namespace quorvel::service::sending
