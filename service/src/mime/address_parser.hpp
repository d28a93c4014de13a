#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "mime/mail_address.hpp"

namespace quorvel::service::mime {

struct RecipientParse {
  AddressList addresses;
  std::vector<std::string> invalid;  // entries that are not an address, as written
};

// Lenient reading of recipients as clients write them: one text with several
// addresses ("\"Ann\" <ann@x.org>, bob@y.org"), a list of such texts, or a list
// of {name, email|address} records. Duplicates (same address, any case) are dropped.
RecipientParse parseRecipients(const nlohmann::json& value);
RecipientParse parseRecipientText(std::string_view text);

// Every Message-ID in a header value, without angle brackets, in order.
std::vector<std::string> extractMessageIds(std::string_view headerValue);

}  // namespace quorvel::service::mime
