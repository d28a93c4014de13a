// Parses generated messages back with GMime for the demo tests and flattens what the tests look
// at: decoded headers, addresses and every leaf part with its decoded content.
#pragma once

#include <gmime/gmime.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::demo::testing {

struct ParsedPart {
  std::string contentType;  // "text/html", lower case
  std::string disposition;  // "inline", "attachment" or empty
  std::string filename, contentId;
  std::map<std::string, std::string> typeParameters;  // lower-case names
  std::string content;                                // decoded bytes
};

struct ParsedAddress {
  std::string name, email;
};

struct ParsedMessage {
  std::string subject;  // decoded
  std::vector<ParsedAddress> from, to, cc;
  std::optional<std::int64_t> date;
  std::string messageId, inReplyTo;  // without angle brackets
  std::vector<std::string> references;
  std::map<std::string, std::string> rawHeaders;  // lower-case names, values as written
  std::string topContentType;
  std::vector<std::string> multipartTypes;      // every multipart's type, outermost first
  std::vector<ParsedPart> parts;                // leaves in document order
  std::vector<std::string> embeddedMessageIds;  // message/rfc822 parts

  const ParsedPart* findPart(std::string_view contentType) const {
    for (const ParsedPart& part : parts) {
      if (part.contentType == contentType) return &part;
    }
    return nullptr;
  }
  std::string html() const {
    const ParsedPart* part = findPart("text/html");
    return part ? part->content : std::string();
  }
};

// Nothing when GMime cannot parse the text as a message.
std::optional<ParsedMessage> parseMessage(std::string_view raw);

}  // namespace quorvel::demo::testing
