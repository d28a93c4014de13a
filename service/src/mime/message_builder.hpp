#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mime/mail_address.hpp"

namespace quorvel::service::mime {

struct OutgoingAttachment {
  std::string filename;
  std::string contentType;
  std::string data;
  std::string contentId;  // set for inline parts referenced as cid: by the HTML
};

// An iTIP part sent beside the text (text/calendar; method=…).
struct CalendarPart {
  std::string method;
  std::string ics;
};

struct OutgoingMessage {
  MailAddress from;
  std::optional<MailAddress> sender;  // who sent it when not `from` (a delegate)
  AddressList to, cc, bcc, replyTo;
  std::string subject;
  std::string text;
  std::optional<std::string> html;  // nothing: a plain-text message
  std::string messageId;            // without angle brackets
  std::string inReplyTo;            // without angle brackets
  std::vector<std::string> references;
  std::optional<std::string> dispositionNotificationTo;
  std::int64_t date = 0;  // unix seconds
  std::vector<OutgoingAttachment> attachments;
  std::optional<CalendarPart> calendar;
  std::vector<std::pair<std::string, std::string>> extraHeaders;
};

// Serialises the message as RFC 5322 bytes: multipart/alternative for text and
// HTML, multipart/related for inline parts, multipart/mixed for attachments;
// non-ASCII headers encoded, bodies in a 7-bit transfer encoding.
std::string buildMessage(const OutgoingMessage& message);

// A fresh Message-ID (without angle brackets) in the given domain.
std::string newMessageId(const std::string& domain);

}  // namespace quorvel::service::mime
