#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mime/mail_address.hpp"

namespace quorvel::service::mime {

struct PartInfo {
  int index = 0;  // position among the leaf parts, depth first; stable for the stored bytes
  std::string filename;
  std::string contentType;  // "image/png"
  std::string disposition;  // "inline" or "attachment"
  std::string contentId;    // without angle brackets
  std::int64_t size = 0;    // decoded bytes
};

struct ParsedMessage {
  std::string subject;
  std::string messageId;  // without angle brackets
  std::string inReplyTo;  // without angle brackets
  std::vector<std::string> references;
  AddressList from, to, cc, bcc, replyTo;
  std::optional<std::int64_t> date;   // unix seconds of the Date header
  std::string text;                   // the plain-text body (UTF-8)
  std::string html;                   // the HTML body (UTF-8)
  std::vector<PartInfo> attachments;  // every part that is not one of the two bodies
  std::vector<std::pair<std::string, std::string>> headers;  // top-level, decoded, in order
  std::string dispositionNotificationTo;  // receipt address when a read receipt is requested

  // Body text for previews and search: the text body, else the HTML body as text.
  std::string readableText() const;
  // Attachments a reader sees as such: all parts but inline images with a Content-ID.
  int attachmentCount() const;
};

// Parses an RFC 5322 / MIME message. Nothing when the bytes are not a message.
std::optional<ParsedMessage> parseMessage(std::string_view raw);

struct ExtractedPart {
  std::string data;  // decoded bytes
  std::string contentType;
  std::string filename;
};

// The decoded bytes of leaf part `index` (as numbered by parseMessage).
std::optional<ExtractedPart> extractPart(std::string_view raw, int index);

// The message with every occurrence of a header removed (e.g. Bcc before delivery).
std::string removeHeader(std::string_view raw, const char* name);

}  // namespace quorvel::service::mime
