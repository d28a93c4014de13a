// Writes Internet messages with GMime: the header block of a message and the MIME entity of its
// body are written separately and joined, so that one body can serve many messages when large
// mailboxes are generated (GMime writes a message as exactly this concatenation).
//
// GMime encodes (RFC 2047) and folds every header field that can carry non-ASCII text: address
// fields and the subject. Writing a field costs a GMime message and an IDN conversion per
// address, so each distinct field is written once and reused. The purely structural ASCII fields
// that differ on every message (Date, Message-ID, In-Reply-To, References) are formatted here.
// A writer is meant for one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gobject_ptr.hpp"

namespace quorvel::demo {

struct MailAddress {
  std::string name, email;
};

struct Envelope {
  MailAddress from;
  std::vector<MailAddress> to, cc;
  std::vector<MailAddress> replyTo;
  std::vector<MailAddress> dispositionNotificationTo;  // a read-receipt request when not empty
  std::string subject;
  std::int64_t date = 0;  // unix seconds
  int utcOffset = 0;      // seconds east of UTC, for the Date header's zone
  std::string messageId;  // without angle brackets
  std::string inReplyTo;  // without angle brackets; empty for none
  std::vector<std::string> references;
  std::vector<std::pair<std::string, std::string>> extraHeaders;  // ASCII values
};

struct MimeFile {
  std::string filename;
  std::string mediaType;  // "image/png", "application/pdf", ...
  std::string data;
  std::string contentId;  // without angle brackets; empty for none
};

struct BodyContent {
  std::string text;               // text/plain; empty for an HTML-only message
  std::string html;               // text/html; empty for a plain-text message
  std::vector<MimeFile> related;  // inline parts the HTML refers to as cid:
  std::vector<MimeFile> attachments;
  std::string calendar;          // an iCalendar request, attached as invite.ics
  std::string forwardedMessage;  // raw source attached as message/rfc822
  std::string forwardedFilename;
};

class MimeWriter {
 public:
  MimeWriter();

  // Header lines with CRLF ends, including MIME-Version, without the blank line.
  std::string headers(const Envelope& envelope) const;

  // The body as one MIME entity: its own header lines, a blank line, the content.
  // Multipart boundaries are derived from `boundaryTag`, so equal input gives equal output.
  std::string body(const BodyContent& content, std::string_view boundaryTag) const;

  // "Thu, 9 Oct 2025 10:12:00 +0200".
  static std::string formatDate(std::int64_t date, int utcOffset);

  static std::string message(std::string_view headers, std::string_view body) {
    std::string raw;
    raw.reserve(headers.size() + body.size());
    raw.append(headers);
    raw.append(body);
    return raw;
  }

 private:
  // A header field written by GMime ("Name: value" with CRLF and folding), cached by content.
  const std::string& addressField(const char* name,
                                  const std::vector<MailAddress>& addresses) const;
  const std::string& subjectField(const std::string& subject) const;

  GMimeFormatOptionsPtr format_;
  mutable std::unordered_map<std::string, std::string> fields_;
};

}  // namespace quorvel::demo
